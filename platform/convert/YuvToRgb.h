#pragma once
// BT.601 limited-range YCbCr to RGB in 8.8 fixed point: each channel is within 1 of the
// exact matrix, rounded. Internal to the YUV kernels.
//
// A row goes through in chunks of plain arrays: gather (format specific), convert, pack.
// Each stage is a unit-stride loop the compiler vectorises, which the interleaved formats
// in one loop would not allow.
//
// The vector row kernels evaluate the same sums exactly in 16-bit lanes. With y' = Y - 16,
// d = U - 128, e = V - 128 and t = 42 y' + 128, each sum splits into 256 a + r with a and r
// both within 16 bits, and (256 a + r) >> 8 == a + (r >> 8):
//   blue   298 y' + 128 + 516 d          = 256 (y' + 2 d) + (t + 4 d)
//   green  298 y' + 128 - 100 d - 208 e  = 256 (y' - e)   + (t - 100 d + 48 e)
//   red    298 y' + 128 + 409 e          = 256 (y' + e)   + (t + 153 e)
// |r| stays below 29600; saturating the results to bytes is the clamp.
#include <algorithm>
#include <cstdint>

namespace platform::yuv {

inline constexpr int kChunk = 512; // pixels, even

// Planar luma and per-pixel chroma of one chunk.
struct Chunk {
    alignas(64) uint8_t y[kChunk];
    alignas(64) uint8_t u[kChunk];
    alignas(64) uint8_t v[kChunk];
};

// Chroma sample i serves pixels 2i and 2i + 1; samples step cStep bytes apart.
template <int CStep> inline void SpreadChroma(const uint8_t* u, const uint8_t* v, int pixels, Chunk& chunk)
{
    for (int i = 0; i < pixels / 2; ++i) {
        chunk.u[2 * i] = chunk.u[2 * i + 1] = u[i * CStep];
        chunk.v[2 * i] = chunk.v[2 * i + 1] = v[i * CStep];
    }
}

// Converts pixels into planar B, G, R, then packs them as triplets.
inline void ConvertChunk(const Chunk& chunk, int pixels, uint8_t* bgr)
{
    alignas(64) uint8_t b[kChunk];
    alignas(64) uint8_t g[kChunk];
    alignas(64) uint8_t r[kChunk];
    for (int x = 0; x < pixels; ++x) {
        const int32_t c = 298 * (chunk.y[x] - 16) + 128;
        const int32_t d = chunk.u[x] - 128;
        const int32_t e = chunk.v[x] - 128;
        b[x] = static_cast<uint8_t>(std::clamp((c + 516 * d) >> 8, 0, 255));
        g[x] = static_cast<uint8_t>(std::clamp((c - 100 * d - 208 * e) >> 8, 0, 255));
        r[x] = static_cast<uint8_t>(std::clamp((c + 409 * e) >> 8, 0, 255));
    }
    for (int x = 0; x < pixels; ++x) {
        bgr[3 * x + 0] = b[x];
        bgr[3 * x + 1] = g[x];
        bgr[3 * x + 2] = r[x];
    }
}

// One row of a format whose luma samples are yStep bytes apart and whose chroma pairs are
// cStep bytes apart, width pixels (even) into width B G R triplets.
template <int YStep, int CStep>
inline void ConvertRow(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, uint8_t* bgr)
{
    Chunk chunk;
    for (int x0 = 0; x0 < width; x0 += kChunk) {
        const int pixels = std::min(kChunk, width - x0);
        const uint8_t* luma = y + x0 * YStep;
        for (int x = 0; x < pixels; ++x)
            chunk.y[x] = luma[x * YStep];
        SpreadChroma<CStep>(u + x0 / 2 * CStep, v + x0 / 2 * CStep, pixels, chunk);
        ConvertChunk(chunk, pixels, bgr + 3 * x0);
    }
}

} // namespace platform::yuv
