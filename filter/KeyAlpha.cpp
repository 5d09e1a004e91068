#include "filter/KeyAlpha.h"

#include "filter/KeyAlphaAvx2.h"
#include "filter/KeyAlphaRules.h"

#include <atomic>

double ApplyContrast(double alpha)
{
    if (0.01 < alpha && alpha < 1)
        alpha = (alpha - 0.5) * 1.4 + 0.5;
    return Clamp(alpha, 0, 1);
}

namespace {

KeyAlpha PlainKeyAlpha(double red, double green, double blue, const KeyColor& key, const KeyingSettings& settings)
{
    return KeyAlphaWith(red, green, blue, key, settings,
        [](const StillGreenTest& stillGreen, bool reddish, double leading, double green, bool otherAboveKey,
            double other) { return SearchAlpha(stillGreen, reddish, SearchFloor(leading, green, otherAboveKey, other)); });
}

KeyAlphaFunction KernelFunction(KeyAlphaKernel kernel)
{
    const KeyAlphaFunction avx2 = kernel == KeyAlphaKernel::Best ? KeyAlphaAvx2() : nullptr;
    return avx2 != nullptr ? avx2 : PlainKeyAlpha;
}

std::atomic<KeyAlphaFunction>& Active()
{
    static std::atomic<KeyAlphaFunction> active {KernelFunction(KeyAlphaKernel::Best)};
    return active;
}

} // namespace

KeyAlpha ComputeKeyAlpha(
    double red, double green, double blue, const KeyColor& key, const KeyingSettings& settings)
{
    return Active().load(std::memory_order_relaxed)(red, green, blue, key, settings);
}

void UseKeyAlphaKernel(KeyAlphaKernel kernel)
{
    Active().store(KernelFunction(kernel), std::memory_order_relaxed);
}
