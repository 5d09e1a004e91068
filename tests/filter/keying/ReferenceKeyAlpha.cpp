// The key alpha with the still-green search written plainly, as the rule reads, its result
// raised to each channel's bound in turn: the reference for the keying filter's search and the
// alphas of the reference pass.
#include "tests/filter/keying/ReferenceKeyAlpha.h"

#include "filter/KeyAlphaRules.h"

namespace {

// A bound that is not a number (0 / 0 when the input green and the key green are both 255)
// leaves a unchanged.
void Raise(double& a, double bound)
{
    if (bound > a)
        a = bound;
}

} // namespace

KeyAlpha ReferenceKeyAlpha(
    double red, double green, double blue, const KeyColor& key, const KeyingSettings& settings)
{
    return KeyAlphaWith(red, green, blue, key, settings,
        [](const StillGreenTest& stillGreen, bool reddish, double leading, double green, bool otherAboveKey,
            double other) {
            double a = PlainSearch(stillGreen, reddish);
            Raise(a, leading);
            Raise(a, green);
            if (otherAboveKey)
                Raise(a, other);
            return a;
        });
}
