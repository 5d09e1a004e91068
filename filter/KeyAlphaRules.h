#pragma once
// The key alpha's rules with the still-green search left to the includer: the keying filter
// gives the search that skips what cannot change its result, the tests the plain search, and
// both share every other rule. The arithmetic that dominates the cost (the bounds and distances
// of a colour, the un-mixing) can be given too: a vector kernel gives the same operations on
// several values at once. Everything here is internal to the file that includes it, so each
// copy is compiled and inlined as if written in place.
#include "filter/KeyAlpha.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBoundFactor = 1.4;

struct Rgb {
    double red;
    double green;
    double blue;
};

double Clamp(double value, double low, double high)
{
    return std::min(std::max(value, low), high);
}

// Alpha below which the channel would need a foreground below 0 or above 255.
double ScaledBound(double channel, double keyChannel)
{
    return channel < keyChannel * kBoundFactor
        ? 1 - (channel / keyChannel) * kBoundFactor
        : (channel - keyChannel * kBoundFactor) / (255 - keyChannel * kBoundFactor);
}

// Distance of the colour to the key scaled by channel / keyChannel.
double ScaledKeyDistance(const Rgb& c, const KeyColor& key, double channel, double keyChannel)
{
    const double dr = c.red - key.keyRed * channel / keyChannel;
    const double dg = c.green - key.keyGreen * channel / keyChannel;
    const double db = c.blue - key.keyBlue * channel / keyChannel;
    return std::sqrt(dr * dr + dg * dg + db * db);
}

// What the rules read of a colour besides its channels.
struct ColourMeasures {
    double tR, tG, tB; // per channel, the alpha below which its foreground would leave 0..255
    double D; // distance to the key, the green's scaled distance plus the others' weighted
    double colourfulness;
};

// The rules' arithmetic written plainly, one value at a time.
struct PlainArithmetic {
    static ColourMeasures Measures(const Rgb& c, const KeyColor& key)
    {
        const double dR = ScaledKeyDistance(c, key, c.red, key.keyRed);
        const double dG = ScaledKeyDistance(c, key, c.green, key.keyGreen);
        const double dB = ScaledKeyDistance(c, key, c.blue, key.keyBlue);
        return {ScaledBound(c.red, key.keyRed),
            c.green < key.keyGreen ? 1 - c.green / key.keyGreen
                                   : (c.green - key.keyGreen) / (255 - key.keyGreen),
            ScaledBound(c.blue, key.keyBlue),
            dG + dR * key.keyRed / key.keyGreen + dB * key.keyBlue / key.keyGreen,
            std::sqrt((c.red - c.green) * (c.red - c.green) + (c.green - c.blue) * (c.green - c.blue))};
    }

    // The foreground of the working colour at alpha, each channel at least 0.
    static Rgb Unmix(const Rgb& working, double alpha, const KeyColor& key)
    {
        return {std::max((working.red - (1 - alpha) * key.keyRed) / alpha, 0.0),
            std::max((working.green - (1 - alpha) * key.keyGreen) / alpha, 0.0),
            std::max((working.blue - (1 - alpha) * key.keyBlue) / alpha, 0.0)};
    }
};

// The still-green test on the foreground that alpha candidate a yields. With removeGreenSpill
// 100 the red-blue line divides by zero; a comparison with a value that is not a number counts
// as satisfied, hence the negated <=.
struct StillGreenTest {
    StillGreenTest(const Rgb& working, const KeyColor& key, int32_t removeGreenSpill, bool reddish)
        : working(working)
        , key(key)
        , spill2(2.0 * removeGreenSpill)
        , reddish(reddish)
    {
    }

    bool operator()(double a) const
    {
        const double fr = Clamp((working.red - key.keyRed * (1 - a)) / a, 0, 255);
        const double fg = Clamp((working.green - key.keyGreen * (1 - a)) / a, 0, 255);
        const double fb = Clamp((working.blue - key.keyBlue * (1 - a)) / a, 0, 255);
        return Decide(fr, fg, fb);
    }

    // The test on the foreground fr, fg, fb (each clamped to 0..255).
    bool Decide(double fr, double fg, double fb) const
    {
        if (reddish) {
            return (fg >= 5 || fr >= 5) && fg >= fr - 40 + spill2 - 100 && fg >= spill2 + 20 + fb - 100
                && (!(fg <= fb + (fr - fb) * 50 / (200 - spill2)) || fr <= fb);
        }
        return (fg >= 5 || fb >= 5) && fg >= fr - 40 + spill2 - 100 && fg >= spill2 + fb - 100
            && (!(fg <= fr + (fb - fr) * 50 / (200 - spill2)) || fb <= fr);
    }

    Rgb working;
    KeyColor key;
    double spill2; // in doubles, so no slider value overflows
    bool reddish;
};

void RaiseByDeficit(Rgb& working, double shortfall)
{
    if (shortfall < 0) {
        working.red -= shortfall;
        working.green -= shortfall;
        working.blue -= shortfall;
    }
}

// Scales all three channels so the given one ends at 255.
void LimitTo255(double& channel, double& other1, double& other2)
{
    if (channel > 255) {
        const double scale = 255 / channel;
        other1 *= scale;
        other2 *= scale;
        channel = 255;
    }
}

KeyAlpha FinalRules(Rgb out, double alpha, const KeyColor& key, const KeyingSettings& settings)
{
    out.red = std::max(out.red, 0.0);
    out.green = std::max(out.green, 0.0);
    out.blue = std::max(out.blue, 0.0);

    const double rg = settings.removeGreen;
    const double rb = settings.restoreBlack;
    if (out.red + 50 - rg < out.green && out.blue + 50 - rg < out.green && alpha < 0.8)
        alpha = 0;

    if (out.red + out.green + out.blue < 2 * rb && out.red <= out.green + 10 && out.blue <= out.green + 10
        && out.green < key.keyGreen) {
        const bool blueLeads = out.blue > out.red;
        const double other = blueLeads ? out.blue : out.red;
        const double keyOther = blueLeads ? key.keyBlue : key.keyRed;
        const double t = std::max(0.0, 0.5 * ((1 - other / keyOther) + (1 - out.green / key.keyGreen)));
        alpha = std::max(alpha, t);
        out.green = std::min(out.green, other);
    }

    return {out.red, out.green, out.blue, ApplyContrast(alpha)};
}

// The key alpha of a colour (as ComputeKeyAlpha) with
// search(stillGreen, reddish, leading, green, otherAboveKey, other): the search's result raised
// to the leading channel's bound, the green's, then the other channel's where otherAboveKey.
template <typename Search, typename Arithmetic = PlainArithmetic>
KeyAlpha KeyAlphaWith(double red, double green, double blue, const KeyColor& key,
    const KeyingSettings& settings, const Search& search, const Arithmetic& arithmetic = {})
{
    const double R = red;
    const double G = green == 0 ? 1 : green;
    const double B = blue > 255 ? 255 : blue;
    const double rb = settings.restoreBlack;
    const double rg = settings.removeGreen;

    const Rgb colour {R, G, B};
    const auto [tR, tG, tB, D, colourfulness] = arithmetic.Measures(colour, key);

    // Dark grey is foreground; a green lead over red is taken back.
    if (colourfulness <= 20 && rb > 5 && G < 50)
        return {R, (B < R && R < G) ? R : G, B, 1};

    if (D - D * (G - std::max(R, B)) / 100 < 2 * rg && colourfulness > 2 * rb)
        return {R, G, B, 0};

    const bool reddish = R >= B;
    if (reddish ? R > G + 40 : B > G + 40)
        return {R, G, B, 1};

    // The bounds that raise the alpha the search finds, in this order: the leading channel's, the
    // green's, and the other channel's where it exceeds the key's.
    const bool otherAboveKey = reddish ? B > key.keyBlue : R > key.keyRed;
    const double a = search(StillGreenTest(colour, key, settings.removeGreenSpill, reddish), reddish,
        reddish ? tR : tB, tG, otherAboveKey, reddish ? tB : tR);
    const double alpha = Clamp(a, reddish ? 0 : 0.001, 1);

    // Raise the working colour by what red, then blue, lacks of the key's share.
    Rgb working = colour;
    const double m = 1 - a;
    RaiseByDeficit(working, working.red - m * key.keyRed);
    RaiseByDeficit(working, working.blue - m * key.keyBlue);

    Rgb out = colour;
    if (0.005 < alpha && alpha < 0.98) {
        out = arithmetic.Unmix(working, alpha, key);
        LimitTo255(out.red, out.green, out.blue);
        LimitTo255(out.green, out.blue, out.red);
        LimitTo255(out.blue, out.red, out.green);
    }
    return FinalRules(out, alpha, key, settings);
}

} // namespace
