#include "filter/KeyAlpha.h"

#include "filter/KeyAlphaRules.h"

#include <limits>

double ApplyContrast(double alpha)
{
    if (0.01 < alpha && alpha < 1)
        alpha = (alpha - 0.5) * 1.4 + 0.5;
    return Clamp(alpha, 0, 1);
}

KeyAlpha ComputeKeyAlpha(
    double red, double green, double blue, const KeyColor& key, const KeyingSettings& settings)
{
    // The bounds raise the alpha the search finds, so it need not look below them.
    return KeyAlphaWith(red, green, blue, key, settings,
        [](const StillGreenTest& stillGreen, bool reddish, double leading, double green, bool otherAboveKey,
            double other) {
            double floor = -std::numeric_limits<double>::infinity();
            Raise(floor, leading);
            Raise(floor, green);
            if (otherAboveKey)
                Raise(floor, other);
            return SearchAlpha(stillGreen, reddish, floor);
        });
}
