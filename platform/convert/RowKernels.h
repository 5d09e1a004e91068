#pragma once
// One row of each raw webcam format into B G R triplets, as a table per instruction set. The
// frame kernels check sizes and walk the rows; a row kernel trusts its arguments: width
// pixels are readable at the source pointers (width even for the YUV formats) and width * 3
// bytes writable at bgr. Internal to the conversion kernels.
#include <cstdint>

namespace platform {

struct RowKernels {
    // Packed Y0 U Y1 V.
    void (*yuy2)(const uint8_t* yuy2, int width, uint8_t* bgr);
    // A luma row and its row of interleaved U V pairs.
    void (*nv12)(const uint8_t* y, const uint8_t* uv, int width, uint8_t* bgr);
    // A luma row and its U and V rows of width / 2 samples.
    void (*i420)(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, uint8_t* bgr);
    // B G R X pixels.
    void (*rgb32)(const uint8_t* bgrx, int width, uint8_t* bgr);
};

// The plain C++ rows: the reference every vector table matches bit for bit, the fallback on
// processors without the vector instructions, and the tail of every vector row.
const RowKernels& ScalarRowKernels();
// 16 pixels a step; needs SSSE3 (pshufb).
const RowKernels& Ssse3RowKernels();
// 32 pixels a step; needs AVX2.
const RowKernels& Avx2RowKernels();

// The table of the active CPU level (platform/cpu), read once per frame. Any thread.
const RowKernels& ActiveRowKernels();

} // namespace platform
