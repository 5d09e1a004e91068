#pragma once
// What the keying pass works out once per key colour and set of keying values instead of once
// per pixel: the green test as limits on the channel values, the brightness normalisation's
// scale per green value, and the key alphas of the colours met so far. The key alpha of a
// colour depends only on the colour, the key colour and the keying values, all fixed between
// two estimations, so an edge or spill colour seen again costs a look-up instead of the search;
// what the alpha reads of each channel value under the key is worked out once per key too, where
// the alpha's kernel can use it.
#include "filter/KeyAlpha.h"
#include "filter/KeyColor.h"
#include "filter/KeyingSettings.h"

#include <array>
#include <cstdint>
#include <memory>

// A sampled colour in whole numbers: a channel is its value (0..255) without smoothing, three
// times its value (0..765) with it, so every sample the pass can meet has exactly one code.
inline constexpr int32_t kSampleSteps = 766;

class KeyingTables {
public:
    KeyingTables();
    ~KeyingTables();
    KeyingTables(const KeyingTables&) = delete;
    KeyingTables& operator=(const KeyingTables&) = delete;

    // Brings the tables to the key colour and the keying values of the frame about to be
    // keyed; the alphas are kept while the key and the values they read are unchanged.
    void Follow(const KeyColor& key, const KeyingSettings& settings);

    // The value a channel step stands for: the step itself without smoothing, a third of it
    // with (exactly the double the smoothing computes).
    double Value(int32_t step) const { return m_values[size_t(step)]; }

    // The green test (G / (R + 1) > 0.9 and G / (B + 1) > 0.9 and G above the dark limit) in
    // steps: red and blue must lie below GreenLimit(green).
    int32_t GreenLimit(int32_t greenStep) const { return m_greenLimits[size_t(greenStep)]; }

    // keyGreen / (G + 1): the normalisation's scale, close to (not always exactly) the
    // quotient the normalisation divides out.
    double GreenScale(int32_t greenStep) const { return m_greenScales[size_t(greenStep)]; }

    // The greens (in steps) up to which the distance test first brings a sample to the key's
    // brightness: the last with G <= keyGreen + 40, or -1.
    int32_t LastNormalisedGreen() const { return m_lastNormalisedGreen; }

    // The tables whole, per green step, for the vector kernels.
    const int32_t* GreenLimits() const { return m_greenLimits.data(); }
    const double* GreenScales() const { return m_greenScales.data(); }

    // The key alpha of the sample with channel steps red, green, blue.
    const KeyAlpha& Alpha(int32_t red, int32_t green, int32_t blue);

private:
    // A place's colour code and generation (0: never filled) in one word, apart from the alphas, so
    // a look-up reads a small array first and each alpha lies in one cache line.
    static uint64_t Tag(uint32_t code, uint32_t generation) { return code | uint64_t(generation) << 32; }
    struct alignas(32) Slot {
        KeyAlpha alpha;
    };
    static constexpr int kSlotBits = 16;

    void ForgetAlphas();
    KeyAlpha ComputeAlpha(int32_t red, int32_t green, int32_t blue) const;

    KeyColor m_key;
    KeyingSettings m_settings;
    bool m_followed = false;
    std::array<double, kSampleSteps> m_values {};
    std::array<int32_t, kSampleSteps> m_greenLimits {};
    int32_t m_lastNormalisedGreen = -1;
    std::array<double, kSampleSteps> m_greenScales {};
    std::unique_ptr<uint64_t[]> m_tags; // direct-mapped by code, allocated at the first alpha
    std::unique_ptr<Slot[]> m_alphas; // beside the tags
    // With a record kernel: per channel and step, what the alpha reads of that value under the key.
    const KeyAlphaRecordKernel* m_recordKernel = nullptr;
    std::unique_ptr<KeyMeasureRecord[]> m_records; // [channel * kSampleSteps + step]
    bool m_recordsCurrent = false;
    uint32_t m_generation = 1;
};
