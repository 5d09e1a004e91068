#include "filter/KeyColor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <emmintrin.h>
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

// A grid sample whose green leads red and blue (and exceeds 30) with a saturation above 0.2: the
// only samples any of the three passes keeps, with the bins they count in.
struct GreenSample {
    int32_t hueBin;
    int32_t saturationBin;
    int32_t green;
    bool clearlyGreen; // green beats red and blue by more than 10: the hue and saturation passes keep it
};

double AtLeastOne(uint8_t channel)
{
    return channel > 0 ? channel : 1;
}

// Two divisions at once: the processor divides a pair of doubles in about the time of one, and
// the divisions are most of the estimation's cost. Each lane is the very division a / b.
std::array<double, 2> DividePair(double a0, double b0, double a1, double b1)
{
    std::array<double, 2> quotients;
    _mm_storeu_pd(quotients.data(), _mm_div_pd(_mm_setr_pd(a0, a1), _mm_setr_pd(b0, b1)));
    return quotients;
}

// 2550 / green for every green value.
const std::array<double, 256>& ClearMargins()
{
    static const std::array<double, 256> margins = [] {
        std::array<double, 256> m {};
        for (int32_t green = 1; green < 256; ++green)
            m[size_t(green)] = 2550.0 / green;
        return m;
    }();
    return margins;
}

// The samples of the 10-pixel grid that any pass keeps, in grid order, and the hue pass's
// counts. A sample whose green does not lead can never be clearly green: its scaled green is not
// above the leading channel.
void CollectGreenSamples(const uint8_t* frame, int32_t width, int32_t height, int32_t stride,
    std::vector<GreenSample>& samples, std::array<int32_t, 512>& hueBins)
{
    const std::array<double, 256>& clearMargins = ClearMargins();
    for (int32_t y = 0; y < height; y += kGridStep) {
        const uint8_t* row = frame + static_cast<ptrdiff_t>(y) * stride;
        for (int32_t x = 0; x < width; x += kGridStep) {
            const uint8_t* pixel = row + static_cast<ptrdiff_t>(x) * 3;
            const uint8_t g = pixel[1];
            const double red = AtLeastOne(pixel[2]), blue = AtLeastOne(pixel[0]);
            if (!(g > kMinGreen && g > blue && g > red))
                continue;
            // Scaled so the largest channel (green) is 255 (green * 255 / green is exactly 255);
            // the hue lies in the green sector, strictly between 60 and 180.
            const double green = g;
            const auto [r, b] = DividePair(red * 255, green, blue * 255, green);
            const double gs = 255;
            const double delta = gs - std::min(r, b);
            const auto [hueShare, saturation] = DividePair(60 * (b - r), delta, delta, gs);
            if (!(saturation > kMinSaturation))
                continue;
            const bool clearlyGreen = gs > b + clearMargins[g] && gs > r + clearMargins[g];
            const GreenSample& s = samples.emplace_back(GreenSample {static_cast<int32_t>(120 + hueShare),
                static_cast<int32_t>(200 * saturation), g, clearlyGreen});
            if (clearlyGreen)
                ++hueBins[size_t(s.hueBin)];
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

KeyColor EstimateKeyColor(const uint8_t* frame, int32_t width, int32_t height, int32_t stride)
{
    std::vector<GreenSample> samples;
    if (width > 0 && height > 0)
        samples.reserve(
            size_t((width + kGridStep - 1) / kGridStep) * size_t((height + kGridStep - 1) / kGridStep));
    std::array<int32_t, 512> hueBins {};
    CollectGreenSamples(frame, width, height, stride, samples, hueBins);
    const double peakHue = PeakBin(hueBins, 0, kHueBins - 1, kFallbackHue);

    // The saturation pass keeps the clearly green samples near the peak hue; the brightness pass
    // every sample near it, with no margin of 10. The sum of the greens is a whole number, exact
    // in either type.
    const int32_t peakHueBin = static_cast<int32_t>(peakHue);
    std::array<int32_t, 512> saturationBins {};
    int64_t greenSum = 0;
    int32_t count = 0;
    for (const GreenSample& s : samples) {
        if (std::abs(s.hueBin - peakHueBin) < kHueWindow) {
            if (s.clearlyGreen)
                ++saturationBins[size_t(s.saturationBin)];
            greenSum += s.green;
            ++count;
        }
    }
    const double saturation
        = PeakBin(saturationBins, kFirstSaturationBin, kLastSaturationBin, kFallbackSaturationBin) / 200;
    const double value = count > 0 ? double(greenSum) / count : kFallbackGreen;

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
