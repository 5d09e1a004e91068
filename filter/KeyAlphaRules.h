#pragma once
// The key alpha's rules with the still-green search left to the includer: the keying filter
// gives the search that skips what cannot change its result, the tests the plain search, and
// both share every other rule. Everything here is internal to the file that includes it, so
// the keying filter's own copy is compiled and inlined as if written in place.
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

// A bound that is not a number (0 / 0 when the input green and the key green are both 255)
// leaves a unchanged.
void Raise(double& a, double bound)
{
    if (bound > a)
        a = bound;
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

// The still-green test on the foreground that alpha candidate a yields. With removeGreenSpill
// 100 the red-blue line divides by zero; a comparison with a value that is not a number counts
// as satisfied, hence the negated <=.
class StillGreenTest {
public:
    StillGreenTest(const Rgb& working, const KeyColor& key, int32_t removeGreenSpill, bool reddish)
        : m_working(working)
        , m_key(key)
        , m_spill2(2.0 * removeGreenSpill)
        , m_reddish(reddish)
    {
    }

    bool operator()(double a) const
    {
        const double fr = Clamp((m_working.red - m_key.keyRed * (1 - a)) / a, 0, 255);
        const double fg = Clamp((m_working.green - m_key.keyGreen * (1 - a)) / a, 0, 255);
        const double fb = Clamp((m_working.blue - m_key.keyBlue * (1 - a)) / a, 0, 255);
        if (m_reddish) {
            return (fg >= 5 || fr >= 5) && fg >= fr - 40 + m_spill2 - 100 && fg >= m_spill2 + 20 + fb - 100
                && (!(fg <= fb + (fr - fb) * 50 / (200 - m_spill2)) || fr <= fb);
        }
        return (fg >= 5 || fb >= 5) && fg >= fr - 40 + m_spill2 - 100 && fg >= m_spill2 + fb - 100
            && (!(fg <= fr + (fb - fr) * 50 / (200 - m_spill2)) || fb <= fr);
    }

private:
    Rgb m_working;
    KeyColor m_key;
    double m_spill2; // in doubles, so no slider value overflows
    bool m_reddish;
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
template <typename Search>
KeyAlpha KeyAlphaWith(double red, double green, double blue, const KeyColor& key, const KeyingSettings& settings,
    const Search& search)
{
    const double R = red;
    const double G = green == 0 ? 1 : green;
    const double B = blue > 255 ? 255 : blue;
    const double rb = settings.restoreBlack;
    const double rg = settings.removeGreen;

    const double tR = ScaledBound(R, key.keyRed);
    const double tG = G < key.keyGreen ? 1 - G / key.keyGreen : (G - key.keyGreen) / (255 - key.keyGreen);
    const double tB = ScaledBound(B, key.keyBlue);

    const Rgb colour {R, G, B};
    const double dR = ScaledKeyDistance(colour, key, R, key.keyRed);
    const double dG = ScaledKeyDistance(colour, key, G, key.keyGreen);
    const double dB = ScaledKeyDistance(colour, key, B, key.keyBlue);
    const double D = dG + dR * key.keyRed / key.keyGreen + dB * key.keyBlue / key.keyGreen;
    const double colourfulness = std::sqrt((R - G) * (R - G) + (G - B) * (G - B));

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
        out.red = std::max((working.red - (1 - alpha) * key.keyRed) / alpha, 0.0);
        out.green = std::max((working.green - (1 - alpha) * key.keyGreen) / alpha, 0.0);
        out.blue = std::max((working.blue - (1 - alpha) * key.keyBlue) / alpha, 0.0);
        LimitTo255(out.red, out.green, out.blue);
        LimitTo255(out.green, out.blue, out.red);
        LimitTo255(out.blue, out.red, out.green);
    }
    return FinalRules(out, alpha, key, settings);
}

} // namespace
