#pragma once
// BT.601 limited-range YCbCr to RGB in 8.8 fixed point: each channel is within 1 of the
// exact matrix, rounded. Internal to the YUV kernels.
#include <algorithm>
#include <cstdint>

namespace platform::yuv {

inline uint8_t Clamp8(int32_t v)
{
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Converts one row of pixel pairs sharing a chroma sample: luma at y[0], y[yStep], ...,
// chroma pair i at u[i * cStep] and v[i * cStep]; writes width B G R triplets to bgr.
// Templated on the steps so each format's loop is compiled with constants the vectoriser
// can see.
template <int YStep, int CStep>
inline void ConvertRow(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, uint8_t* bgr)
{
    const int pairs = width / 2;
    for (int i = 0; i < pairs; ++i) {
        const int32_t d = u[i * CStep] - 128;
        const int32_t e = v[i * CStep] - 128;
        const int32_t r = 409 * e + 128;
        const int32_t g = -100 * d - 208 * e + 128;
        const int32_t b = 516 * d + 128;
        const int32_t c0 = 298 * (y[2 * i * YStep] - 16);
        const int32_t c1 = 298 * (y[(2 * i + 1) * YStep] - 16);
        bgr[6 * i + 0] = Clamp8((c0 + b) >> 8);
        bgr[6 * i + 1] = Clamp8((c0 + g) >> 8);
        bgr[6 * i + 2] = Clamp8((c0 + r) >> 8);
        bgr[6 * i + 3] = Clamp8((c1 + b) >> 8);
        bgr[6 * i + 4] = Clamp8((c1 + g) >> 8);
        bgr[6 * i + 5] = Clamp8((c1 + r) >> 8);
    }
}

} // namespace platform::yuv
