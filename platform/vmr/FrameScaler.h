#pragma once
// Puts a frame into a picture of 32-bit pixels (0xFFRRGGBB, top-down rows), scaled to the
// picture's size by the nearest pixel, in one pass: the preview window scales each frame
// straight into what it shows.
#include "platform/vmr/FrameLayout.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vmr {

class FrameScaler {
public:
    // bytes hold layout.stride x layout.height bytes; target holds height rows of width pixels,
    // targetStride bytes apart. Sizes positive. [one thread at a time]
    void Scale(const FrameLayout& layout, const uint8_t* bytes, uint32_t* target, int width, int height,
        size_t targetStride);

private:
    // Source byte offset of each target column, for the last source and target widths.
    std::vector<size_t> m_columns;
    int m_columnsFrom = 0;
    int m_columnsTo = 0;
    int m_columnsPixelBytes = 0;
    // Target columns whose pixel can be loaded as 4 bytes without passing the source row's end.
    int m_wordColumns = 0;
};

} // namespace vmr
