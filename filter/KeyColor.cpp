#include "filter/KeyColor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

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

struct HueSaturation {
    double hue;
    double saturation;
};

// HSV of a colour whose green is the strict maximum (every sample converted here is one), scaled
// so its largest channel is 255; its hue lies in the green sector, strictly between 60 and 180.
HueSaturation GreenSectorHsv(double red, double green, double blue)
{
    const double largest = std::max({red, green, blue});
    const double r = red * 255 / largest;
    const double g = green * 255 / largest;
    const double b = blue * 255 / largest;
    const double delta = g - std::min(r, b);
    return {120 + 60 * (b - r) / delta, delta / g};
}

// Green beats red and blue by more than 10 in raw values (2550 / M after the scaling).
bool ClearlyGreen(double red, double green, double blue)
{
    const double largest = std::max({red, green, blue});
    const double r = red * 255 / largest;
    const double g = green * 255 / largest;
    const double b = blue * 255 / largest;
    return green > kMinGreen && g > b + 2550 / largest && g > r + 2550 / largest;
}

double AtLeastOne(uint8_t channel)
{
    return channel > 0 ? channel : 1;
}

bool NearHue(double hue, double peakHue)
{
    return std::abs(static_cast<int32_t>(hue) - static_cast<int32_t>(peakHue)) < kHueWindow;
}

// Calls visit(blue, green, red) for every sample of the 10-pixel grid.
template <typename Visit>
void ForEachSample(const uint8_t* frame, int32_t width, int32_t height, int32_t stride, Visit visit)
{
    for (int32_t y = 0; y < height; y += kGridStep) {
        const uint8_t* row = frame + static_cast<ptrdiff_t>(y) * stride;
        for (int32_t x = 0; x < width; x += kGridStep) {
            const uint8_t* pixel = row + static_cast<ptrdiff_t>(x) * 3;
            visit(pixel[0], pixel[1], pixel[2]);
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
    std::array<int32_t, 512> bins {};

    ForEachSample(frame, width, height, stride, [&](uint8_t b, uint8_t g, uint8_t r) {
        const double red = AtLeastOne(r), green = AtLeastOne(g), blue = AtLeastOne(b);
        if (!ClearlyGreen(red, green, blue))
            return;
        const HueSaturation hsv = GreenSectorHsv(red, green, blue);
        if (hsv.saturation > kMinSaturation)
            ++bins[static_cast<int32_t>(hsv.hue)];
    });
    const double peakHue = PeakBin(bins, 0, kHueBins - 1, kFallbackHue);

    bins.fill(0);
    ForEachSample(frame, width, height, stride, [&](uint8_t b, uint8_t g, uint8_t r) {
        const double red = AtLeastOne(r), green = AtLeastOne(g), blue = AtLeastOne(b);
        if (!ClearlyGreen(red, green, blue))
            return;
        const HueSaturation hsv = GreenSectorHsv(red, green, blue);
        if (NearHue(hsv.hue, peakHue) && hsv.saturation > kMinSaturation)
            ++bins[static_cast<int32_t>(200 * hsv.saturation)];
    });
    const double saturation
        = PeakBin(bins, kFirstSaturationBin, kLastSaturationBin, kFallbackSaturationBin) / 200;

    // The brightness pass keeps every sample whose green leads, with no margin of 10.
    double greenSum = 0;
    int32_t count = 0;
    ForEachSample(frame, width, height, stride, [&](uint8_t b, uint8_t g, uint8_t r) {
        const double red = AtLeastOne(r), blue = AtLeastOne(b);
        if (!(g > kMinGreen && g > blue && g > red))
            return;
        const HueSaturation hsv = GreenSectorHsv(red, g, blue);
        if (NearHue(hsv.hue, peakHue) && hsv.saturation > kMinSaturation) {
            greenSum += g;
            ++count;
        }
    });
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
