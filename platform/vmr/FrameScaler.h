#pragma once
// Puts a frame into a picture of 32-bit pixels (0xFFRRGGBB, top-down rows), scaled to the
// picture's size by the nearest pixel, in one pass: the preview window scales each frame
// straight into what it shows. Where the processor has 64-byte byte permutes (AVX-512 VBMI),
// each run of up to 16 target pixels whose source pixels lie within 64 bytes is one load, one
// permute and one store.
#include "platform/vmr/FrameLayout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vmr {

class FrameScaler {
public:
    // Best: the permutes where the processor has them, else plain loads; Plain: plain loads
    // everywhere, so tests check both on any processor.
    enum class Kernel { Best, Plain };
    explicit FrameScaler(Kernel kernel = Kernel::Best);

    // bytes hold layout.stride x layout.height bytes; target holds height rows of width pixels,
    // targetStride bytes apart. Sizes positive. [one thread at a time]
    void Scale(const FrameLayout& layout, const uint8_t* bytes, uint32_t* target, int width, int height,
        size_t targetStride);

private:
    // A run of target columns read with one 64-byte load at `first` into the source row.
    struct ColumnRun {
        int32_t first;
        int32_t count; // 1 to 16
        std::array<uint8_t, 64> permute; // target pixel i takes bytes permute[4i .. 4i+2]
    };

    void Prepare(const FrameLayout& layout, int width);

    // Source byte offset of each target column, for the last source and target widths.
    std::vector<size_t> m_columns;
    std::vector<ColumnRun> m_runs; // empty without the permutes
    bool m_permutes;
    int m_columnsFrom = 0;
    int m_columnsTo = 0;
    int m_columnsPixelBytes = 0;
    // Target columns whose pixel can be loaded as 4 bytes without passing the source row's end.
    int m_wordColumns = 0;
};

} // namespace vmr
