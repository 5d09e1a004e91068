#include "kit/Rgb24ToYuyv.h"

namespace kit {

namespace {

// Fixed-point BT.601, limited range (Y 16..235, U and V 16..240), 8 fraction bits.
inline uint8_t Luma(int r, int g, int b)
{
    return static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}

// From sums of two pixels: one more fraction bit.
inline uint8_t ChromaU(int r2, int g2, int b2)
{
    return static_cast<uint8_t>(((-38 * r2 - 74 * g2 + 112 * b2 + 256) >> 9) + 128);
}

inline uint8_t ChromaV(int r2, int g2, int b2)
{
    return static_cast<uint8_t>(((112 * r2 - 94 * g2 - 18 * b2 + 256) >> 9) + 128);
}

void RowToYuyv(const uint8_t* __restrict in, uint8_t* __restrict out, int pairs)
{
    for (int i = 0; i < pairs; ++i, in += 6, out += 4) {
        const int b0 = in[0], g0 = in[1], r0 = in[2];
        const int b1 = in[3], g1 = in[4], r1 = in[5];
        out[0] = Luma(r0, g0, b0);
        out[1] = ChromaU(r0 + r1, g0 + g1, b0 + b1);
        out[2] = Luma(r1, g1, b1);
        out[3] = ChromaV(r0 + r1, g0 + g1, b0 + b1);
    }
}

} // namespace

void Rgb24ToYuyv(const uint8_t* rgb, int width, int height, uint8_t* yuyv, int evenWidth, int evenHeight)
{
    const size_t inStride = static_cast<size_t>(width) * 3;
    const size_t outStride = static_cast<size_t>(evenWidth) * 2;
    for (int y = 0; y < evenHeight; ++y)
        RowToYuyv(rgb + inStride * (height - 1 - y), yuyv + outStride * y, evenWidth / 2);
}

} // namespace kit
