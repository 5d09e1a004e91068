// The key alpha with the still-green search written plainly, as the rule reads, its result
// raised to each channel's bound in turn: the reference for the keying filter's search and the
// alphas of the reference pass.
#include "tests/filter/keying/ReferenceKeyAlpha.h"

#include "filter/KeyAlphaRules.h"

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
