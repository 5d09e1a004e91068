/*
 * Computes the key alpha with the shared rules, applies the contrast curve, and returns the AVX2
 * record kernel only when the active CPU level allows it.
 */
#include "filter/KeyAlpha.h"

#include "filter/KeyAlphaAvx2.h"
#include "filter/KeyAlphaRules.h"
#include "platform/cpu/CpuLevel.h"

double ApplyContrast(double alpha)
{
    // For example, 0.75 becomes (0.75 - 0.5) * 1.4 + 0.5 = 0.85.
    if (0.01 < alpha && alpha < 1)
        alpha = (alpha - 0.5) * 1.4 + 0.5;
    return Clamp(alpha, 0, 1);
}

KeyAlpha ComputeKeyAlpha(
    double red, double green, double blue, const KeyColor& key, const KeyingSettings& settings)
{
    return KeyAlphaWith(red, green, blue, key, settings,
        [](const StillGreenTest& stillGreen, bool reddish, double leading, double green, bool otherAboveKey,
            double other) {
            return SearchAlpha(stillGreen, reddish, SearchFloor(leading, green, otherAboveKey, other));
        });
}

const KeyAlphaRecordKernel* ActiveKeyAlphaRecordKernel()
{
    // A kernel comes back only when the active level reaches AVX2 and KeyAlphaRecordsAvx2's own
    // check of the best level does too.
    return platform::ActiveCpuLevel() >= platform::CpuLevel::Avx2 ? KeyAlphaRecordsAvx2() : nullptr;
}
