// The key-colour estimation written plainly: the hue, saturation and brightness passes over the
// grid samples, each sample's hue and saturation divided out as the rules read. The reference
// for filter/KeyColor.cpp.
#include "tests/filter/keying/ReferenceKeyColor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

constexpr int32_t kGridStep = 10;
constexpr int32_t kMinGreen = 30;
constexpr double kMinSaturation = 0.2;
constexpr int32_t kHueBins = 360;
constexpr double kFallbackHue = 107;
constexpr int32_t kHueWindow = 5;
constexpr int32_t kFirstSaturationBin = 15;
constexpr int32_t kLastSaturationBin = 199;
constexpr double kFallbackSaturationBin = 127;
constexpr double kFallbackGreen = 140;

// A grid sample whose green leads red and blue (and exceeds 30): the only samples any of the
// three passes keeps. Its hue and saturation are worked out once for all three.
struct GreenSample {
    double hue;
    double saturation;
    uint8_t green;
    bool clearlyGreen; // green beats red and blue by more than 10: passes 1 and 2 keep it
};

double AtLeastOne(uint8_t channel)
{
    return channel > 0 ? channel : 1;
}

bool NearHue(double hue, double peakHue)
{
    return std::abs(static_cast<int32_t>(hue) - static_cast<int32_t>(peakHue)) < kHueWindow;
}

// The samples of the 10-pixel grid whose green leads, in grid order. A sample whose green does
// not lead can never be clearly green: its scaled green is not above the leading channel.
void CollectGreenSamples(
    const uint8_t* frame, int32_t width, int32_t height, int32_t stride, std::vector<GreenSample>& samples)
{
    for (int32_t y = 0; y < height; y += kGridStep) {
        const uint8_t* row = frame + static_cast<ptrdiff_t>(y) * stride;
        for (int32_t x = 0; x < width; x += kGridStep) {
            const uint8_t* pixel = row + static_cast<ptrdiff_t>(x) * 3;
            const uint8_t g = pixel[1];
            const double red = AtLeastOne(pixel[2]), blue = AtLeastOne(pixel[0]);
            if (!(g > kMinGreen && g > blue && g > red))
                continue;
            // Scaled so the largest channel (green) is 255; the hue lies in the green sector,
            // strictly between 60 and 180.
            const double green = g;
            const double r = red * 255 / green;
            const double gs = green * 255 / green;
            const double b = blue * 255 / green;
            const double delta = gs - std::min(r, b);
            const bool clearlyGreen = gs > b + 2550 / green && gs > r + 2550 / green;
            samples.push_back({120 + 60 * (b - r) / delta, delta / gs, g, clearlyGreen});
        }
    }
}

// Index of the largest counter in [first, last]; the lowest index wins a tie, fallback when all
// are 0.
double PeakBin(const std::array<int32_t, 512>& bins, int32_t first, int32_t last, double fallback)
{
    double peak = fallback;
    int32_t best = 0;
    for (int32_t i = first; i <= last; ++i) {
        if (bins[i] > best) {
            best = bins[i];
            peak = i;
        }
    }
    return peak;
}

} // namespace

KeyColor ReferenceKeyColor(const uint8_t* frame, int32_t width, int32_t height, int32_t stride)
{
    std::vector<GreenSample> samples;
    if (width > 0 && height > 0)
        samples.reserve(
            size_t((width + kGridStep - 1) / kGridStep) * size_t((height + kGridStep - 1) / kGridStep));
    CollectGreenSamples(frame, width, height, stride, samples);
    std::array<int32_t, 512> bins {};

    for (const GreenSample& s : samples) {
        if (s.clearlyGreen && s.saturation > kMinSaturation)
            ++bins[static_cast<int32_t>(s.hue)];
    }
    const double peakHue = PeakBin(bins, 0, kHueBins - 1, kFallbackHue);

    bins.fill(0);
    for (const GreenSample& s : samples) {
        if (s.clearlyGreen && NearHue(s.hue, peakHue) && s.saturation > kMinSaturation)
            ++bins[static_cast<int32_t>(200 * s.saturation)];
    }
    const double saturation
        = PeakBin(bins, kFirstSaturationBin, kLastSaturationBin, kFallbackSaturationBin) / 200;

    // The brightness pass keeps every sample whose green leads, with no margin of 10.
    double greenSum = 0;
    int32_t count = 0;
    for (const GreenSample& s : samples) {
        if (NearHue(s.hue, peakHue) && s.saturation > kMinSaturation) {
            greenSum += s.green;
            ++count;
        }
    }
    const double value = count > 0 ? greenSum / count : kFallbackGreen;

    KeyColor key {0, value, 0};
    if (peakHue <= 120) {
        key.keyBlue = value - value * saturation;
        key.keyRed = key.keyBlue + (value - key.keyBlue) * std::abs(120 - peakHue) / 60;
    } else { // the peak hue is below 180, so red and blue never stay 0 here
        key.keyRed = value - value * saturation;
        key.keyBlue = key.keyRed + (value - key.keyRed) * std::abs(120 - peakHue) / 60;
    }
    key.keyRed = std::max(key.keyRed, 1.0);
    key.keyGreen = std::max(key.keyGreen, 1.0);
    key.keyBlue = std::max(key.keyBlue, 1.0);
    return key;
}
