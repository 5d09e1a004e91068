#pragma once
// The frame scaler's kernels (FrameScaler.h): the plain blend both passes share, and the
// AVX-512 and AVX2 passes, which give the same bytes. [any thread; a kernel's tables are its caller's]
#include "platform/vmr/FrameScaler.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vmr {

// a and b weighted (128 - fraction) and fraction, rounded to the nearest.
inline uint8_t Blend(uint8_t a, uint8_t b, int32_t fraction)
{
    return static_cast<uint8_t>((a * (128 - fraction) + b * fraction + 64) >> 7);
}

// One target pixel of a blended row; the tap's offsets are in bytes.
inline uint32_t FilterPixel(const uint8_t* row, const BilinearTap& tap)
{
    const uint8_t* a = row + tap.first;
    const uint8_t* b = row + tap.second;
    return 0xFF000000u | uint32_t {Blend(a[2], b[2], tap.fraction)} << 16
        | uint32_t {Blend(a[1], b[1], tap.fraction)} << 8 | Blend(a[0], b[0], tap.fraction);
}

// Target pixels begin to end of a blended row, one at a time.
inline void FilterPixels(
    const uint8_t* row, const std::vector<BilinearTap>& columns, size_t begin, size_t end, uint32_t* out)
{
    for (size_t x = begin; x < end; ++x)
        out[x] = FilterPixel(row, columns[x]);
}

// out = first and second blended, bytes long, one byte at a time.
inline void BlendRowsPlain(
    const uint8_t* first, const uint8_t* second, int32_t fraction, size_t bytes, uint8_t* out)
{
    for (size_t i = 0; i < bytes; ++i)
        out[i] = Blend(first[i], second[i], fraction);
}

// A run of up to 16 target pixels whose source bytes lie within 128 bytes from window.
struct VectorColumnGroup {
    int32_t window; // byte offset into the blended row
    int32_t count; // 1 to 16; 0: the pixels lie too far apart, they are filtered plainly
    bool wide; // the group reads past the window's first 64 bytes
    // The bytes of the window's two halves within the row, one bit each.
    uint64_t readable[2];
    // Two halves of 8 pixels, 8 bytes each: the bytes a and b of blue, green, red and two
    // unused; pixels 4k, 4k + 1 in the first half's lane k, 4k + 2, 4k + 3 in the second's.
    std::array<std::array<uint8_t, 64>, 2> permute;
    std::array<std::array<uint8_t, 64>, 2> weights; // 128 - fraction, fraction per byte pair
};

struct FrameScaler::VectorColumns {
    std::vector<VectorColumnGroup> groups;
};

// Groups the target columns (taps in bytes) over a row of rowBytes for the vector horizontal
// pass.
void PrepareVectorColumns(
    const std::vector<BilinearTap>& columns, size_t rowBytes, FrameScaler::VectorColumns& prepared);

// out = first and second blended, bytes long; out has room for bytes rounded up to 64.
void BlendRowsVector(
    const uint8_t* first, const uint8_t* second, int32_t fraction, size_t bytes, uint8_t* out);

// One target row from a blended row of the prepared length.
void FilterRowVector(const uint8_t* row, const FrameScaler::VectorColumns& prepared,
    const std::vector<BilinearTap>& columns, uint32_t* out);

// Two target pixels whose source bytes lie within 16 bytes from window (fits), as one
// 16-byte lane: the bytes a and b of blue, green, red and two unused, per pixel.
struct Avx2ColumnPair {
    int32_t window;
    bool fits;
    std::array<uint8_t, 16> shuffle;
    std::array<uint8_t, 16> weights;
};

struct FrameScaler::Avx2Columns {
    std::vector<Avx2ColumnPair> pairs;
    // Per 8 target pixels: filtered by the vector pass, else plainly.
    std::vector<bool> groupFits;
};

void PrepareAvx2Columns(const std::vector<BilinearTap>& columns, FrameScaler::Avx2Columns& prepared);

// As BlendRowsVector; out has room for bytes.
void BlendRowsAvx2(const uint8_t* first, const uint8_t* second, int32_t fraction, size_t bytes, uint8_t* out);

// As FilterRowVector; row has 16 readable bytes past its end.
void FilterRowAvx2(const uint8_t* row, const FrameScaler::Avx2Columns& prepared,
    const std::vector<BilinearTap>& columns, uint32_t* out);

#if !defined(__x86_64__)
// Elsewhere no vector level is ever active (platform/cpu), so these passes never run.
inline void BlendRowsVector(const uint8_t*, const uint8_t*, int32_t, size_t, uint8_t*) { }
inline void FilterRowVector(
    const uint8_t*, const FrameScaler::VectorColumns&, const std::vector<BilinearTap>&, uint32_t*)
{
}
inline void BlendRowsAvx2(const uint8_t*, const uint8_t*, int32_t, size_t, uint8_t*) { }
inline void FilterRowAvx2(
    const uint8_t*, const FrameScaler::Avx2Columns&, const std::vector<BilinearTap>&, uint32_t*)
{
}
#endif

} // namespace vmr
