/*
 * Keeps per-key tables current and caches key alphas. Follow compares the key and settings with
 * the ones it last followed and rebuilds only what depends on what changed: step values on a
 * deNoise change, green limits on restoreBlack, and records and green scales on the key. It drops
 * the cached alphas when any of these, or the green-removal values, change. Alpha hashes a
 * colour's steps into a direct-mapped cache whose tags carry a generation, so forgetting every
 * alpha costs one increment.
 */
#include "filter/KeyingTables.h"

#include <algorithm>

namespace {

int32_t LastStep(bool deNoise)
{
    // With smoothing, steps run up to 765. Without it, they stop at 255.
    return deNoise ? kSampleSteps - 1 : 255;
}

bool SameKey(const KeyColor& a, const KeyColor& b)
{
    return a.keyRed == b.keyRed && a.keyGreen == b.keyGreen && a.keyBlue == b.keyBlue;
}

} // namespace

KeyingTables::KeyingTables() = default;
KeyingTables::~KeyingTables() = default;

void KeyingTables::Follow(const KeyColor& key, const KeyingSettings& settings)
{
    // The first call counts as a change of everything, since !m_followed sets stepsChanged, and
    // that in turn sets greenChanged and keyChanged.
    const bool stepsChanged = !m_followed || settings.deNoise != m_settings.deNoise;
    const bool greenChanged = stepsChanged || settings.restoreBlack != m_settings.restoreBlack;
    const bool keyChanged = stepsChanged || !SameKey(key, m_key);
    const bool alphasChanged = keyChanged || greenChanged || settings.removeGreen != m_settings.removeGreen
        || settings.removeGreenSpill != m_settings.removeGreenSpill;
    m_key = key;
    m_settings = settings;
    m_followed = true;
    const int32_t last = LastStep(settings.deNoise);

    if (stepsChanged) {
        // With smoothing, step s stands for s / 3; for example, step 100 stands for 33.333...
        for (int32_t step = 0; step < kSampleSteps; ++step)
            m_values[size_t(step)] = settings.deNoise ? step / 3.0 : double(step);
    }
    if (greenChanged) {
        // G / (R + 1) falls as R rises, so the reds that pass form a run from 0: its length
        // is found by bisection on the quotient itself.
        const double darkLimit = settings.restoreBlack + 20.0;
        for (int32_t g = 0; g <= last; ++g) {
            const double green = Value(g);
            int32_t passing = 0; // reds below this pass
            // A green at or below restoreBlack + 20 keeps passing at 0, so no red passes. Example:
            // restoreBlack 0, green 100 without smoothing. Red 110 gives 100/111 ≈ 0.9009 and
            // passes, red 111 gives 0.893 and fails, so the limit is 111.
            if (green > darkLimit) {
                int32_t failing = last + 1; // the first red that fails, if any, is below this
                while (passing < failing) {
                    const int32_t middle = (passing + failing) / 2;
                    if (green / (Value(middle) + 1) > 0.9)
                        passing = middle + 1;
                    else
                        failing = middle;
                }
            }
            m_greenLimits[size_t(g)] = passing;
        }
    }
    if (keyChanged)
        m_recordsCurrent = false;
    m_recordKernel = ActiveKeyAlphaRecordKernel();
    // Records are refilled only when a record kernel is active and the key has changed since the
    // last fill, or no fill has happened yet. There is one run of 766 records per channel.
    if (m_recordKernel != nullptr && !m_recordsCurrent) {
        if (!m_records)
            m_records = std::make_unique<KeyMeasureRecord[]>(3 * size_t(kSampleSteps));
        m_recordKernel->fill(m_values.data(), last + 1, kSampleSteps, key, m_records.get());
        m_recordsCurrent = true;
    }
    if (keyChanged) {
        // Values rise with the step, so the last green meeting the test ends a run that starts at
        // 0. Example: keyGreen 150 without smoothing gives 190.
        m_lastNormalisedGreen = -1;
        for (int32_t g = 0; g <= last; ++g) {
            // Example: keyGreen 150 and green value 99 give a scale of 1.5.
            m_greenScales[size_t(g)] = key.keyGreen / (Value(g) + 1);
            if (Value(g) <= key.keyGreen + 40)
                m_lastNormalisedGreen = g;
        }
    }
    if (alphasChanged)
        ForgetAlphas();
}

void KeyingTables::ForgetAlphas()
{
    // Every tag holds the generation, so raising it makes all stored tags mismatch. When the
    // 32-bit count wraps to 0, old tags could match again, so all tags are zeroed (generation 0
    // means never filled) and counting restarts at 1.
    if (++m_generation == 0) {
        if (m_tags)
            std::fill_n(m_tags.get(), size_t(1) << kSlotBits, uint64_t(0));
        m_generation = 1;
    }
}

const KeyAlpha& KeyingTables::Alpha(int32_t red, int32_t green, int32_t blue)
{
    if (!m_tags) {
        m_tags = std::make_unique<uint64_t[]>(size_t(1) << kSlotBits);
        m_alphas = std::make_unique<Slot[]>(size_t(1) << kSlotBits);
    }
    // Each step fits in 10 bits (at most 765 < 1024), so every sample has a distinct code.
    const uint32_t code = uint32_t(red) | uint32_t(green) << 10 | uint32_t(blue) << 20;
    // Multiplicative hash: the top 16 bits of the 32-bit product pick the slot. Colours that share
    // a slot evict each other, and the full code in the tag prevents returning another colour's
    // alpha.
    const size_t slot = (code * 2654435761u) >> (32 - kSlotBits);
    KeyAlpha& alpha = m_alphas[slot].alpha;
    const uint64_t tag = Tag(code, m_generation);
    if (m_tags[slot] != tag) {
        m_tags[slot] = tag;
        alpha = ComputeAlpha(red, green, blue);
    }
    return alpha;
}

KeyAlpha KeyingTables::ComputeAlpha(int32_t red, int32_t green, int32_t blue) const
{
    if (m_recordKernel == nullptr)
        return ComputeKeyAlpha(Value(red), Value(green), Value(blue), m_key, m_settings);
    // The alpha takes green 0 as 1.
    const int32_t greenTaken = green != 0 ? green : m_settings.deNoise ? 3 : 1;
    const KeyMeasureRecord* const records[3] {&m_records[size_t(red)],
        &m_records[size_t(kSampleSteps + greenTaken)], &m_records[size_t(2 * kSampleSteps + blue)]};
    return m_recordKernel->alpha(Value(red), Value(green), Value(blue), records, m_key, m_settings);
}
