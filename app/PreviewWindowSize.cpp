#include "app/PreviewWindowSize.h"

std::optional<PreviewWindowSize> PreviewWindowSizeFor(int32_t outputWidth, int32_t outputHeight)
{
    if (outputWidth <= 0 || outputHeight <= 0)
        return std::nullopt;
    constexpr int64_t kLongSide = 1000;
    // 64-bit products: the same results as 32-bit ones wherever those do not overflow.
    if (outputWidth / outputHeight != 0)
        return PreviewWindowSize {1000, static_cast<int32_t>(outputHeight * kLongSide / outputWidth)};
    return PreviewWindowSize {static_cast<int32_t>(outputWidth * kLongSide / outputHeight), 1000};
}
