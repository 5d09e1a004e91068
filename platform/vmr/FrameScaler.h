#pragma once
// Puts a frame into a picture of 32-bit pixels (0xFFRRGGBB, top-down rows), scaled to the
// picture's size with bilinear filtering, as a video card stretches a video picture: pixel
// centres map onto pixel centres, each target pixel blends the four source pixels around its
// centre, edges repeat the border pixels. Two passes per target row: the two source rows
// around it are blended into one row (vertical), which is then filtered along the row into the
// target (horizontal). Weights are sevenths of a bit (0 to 128), each pass rounds to bytes, so
// every kernel gives the same bytes. Where the processor has 64-byte byte permutes (AVX-512
// VBMI), both passes run 64 bytes at a time; with AVX2, 32.
#include "platform/vmr/FrameLayout.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vmr {

// Where one target row or column lies between two source rows or columns: first and second
// (second = first + 1 but at the border), second weighted fraction / 128.
struct BilinearTap {
    int32_t first;
    int32_t second;
    int32_t fraction; // 0 to 127
};

// The taps of each of targetSize positions over sourceSize positions; sizes positive.
std::vector<BilinearTap> BilinearTaps(int sourceSize, int targetSize);

class FrameScaler {
public:
    FrameScaler();
    ~FrameScaler();
    FrameScaler(const FrameScaler&) = delete;
    FrameScaler& operator=(const FrameScaler&) = delete;

    // bytes hold layout.stride x layout.height bytes; target holds height rows of width pixels,
    // targetStride bytes apart. Sizes positive. Runs the kernels of the active CPU level
    // (platform/cpu). [one thread at a time]
    void Scale(const FrameLayout& layout, const uint8_t* bytes, uint32_t* target, int width, int height,
        size_t targetStride);

    // The kernels the last Scale ran, those of the CPU level active then. [the scaling thread]
    enum class Level { Plain, Avx2, Avx512 };
    Level ScaledLevel() const { return m_level; }

    // The horizontal pass's tables for the AVX-512 and the AVX2 kernels.
    struct VectorColumns;
    struct Avx2Columns;

private:
    static Level ActiveLevel();
    void Prepare(const FrameLayout& layout, int width, int height, Level level);

    // For the last level, source size, pixel size and target size.
    Level m_level = Level::Plain;
    int m_preparedFrom = 0;
    int m_preparedPixelBytes = 0;
    int m_preparedTo = 0;
    int m_preparedFromHeight = 0;
    int m_preparedToHeight = 0;
    std::vector<BilinearTap> m_rows; // in source rows
    std::vector<BilinearTap> m_columns; // in bytes: first and second are byte offsets
    std::unique_ptr<VectorColumns> m_vectorColumns; // made for the AVX-512 level only
    std::unique_ptr<Avx2Columns> m_avx2Columns; // made for the AVX2 level only
    std::vector<uint8_t> m_blended; // one vertically blended source row, with room to spare
};

} // namespace vmr
