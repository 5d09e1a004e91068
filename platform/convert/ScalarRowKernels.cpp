/*
 * Plain C++ row kernels. The three YUV rows hand yuv::ConvertRow their format's luma and chroma
 * byte steps, and the RGB32 row copies three of every four bytes.
 */
#include "platform/convert/RowKernels.h"
#include "platform/convert/YuvToRgb.h"

namespace platform {

namespace {

void Yuy2Row(const uint8_t* yuy2, int width, uint8_t* bgr)
{
    // Y0 U Y1 V: luma every 2 bytes, U at byte 1 and V at byte 3, and a new chroma pair every 4
    // bytes.
    yuv::ConvertRow<2, 4>(yuy2, yuy2 + 1, yuy2 + 3, width, bgr);
}

void Nv12Row(const uint8_t* y, const uint8_t* uv, int width, uint8_t* bgr)
{
    // U and V alternate in one row, so each steps 2 bytes, with V one byte past U.
    yuv::ConvertRow<1, 2>(y, uv, uv + 1, width, bgr);
}

void I420Row(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, uint8_t* bgr)
{
    yuv::ConvertRow<1, 1>(y, u, v, width, bgr);
}

void Rgb32Row(const uint8_t* bgrx, int width, uint8_t* bgr)
{
    for (int x = 0; x < width; ++x) {
        bgr[3 * x + 0] = bgrx[4 * x + 0];
        bgr[3 * x + 1] = bgrx[4 * x + 1];
        bgr[3 * x + 2] = bgrx[4 * x + 2];
    }
}

constexpr RowKernels kScalar {Yuy2Row, Nv12Row, I420Row, Rgb32Row};

} // namespace

const RowKernels& ScalarRowKernels()
{
    return kScalar;
}

} // namespace platform
