#pragma once
// The preview window's size for the output size chosen in the main dialog: the long side is
// 1000 pixels and the other keeps the output's proportions, truncated.
#include <cstdint>
#include <optional>

struct PreviewWindowSize {
    int32_t width;
    int32_t height;
};

// Nothing for a width or height that is not positive: such a size has no proportions.
std::optional<PreviewWindowSize> PreviewWindowSizeFor(int32_t outputWidth, int32_t outputHeight);
