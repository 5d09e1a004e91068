#include "kit/Rgb24ToYuyv.h"

#include "platform/convert/SimdLevel.h"

#include <array>
#include <tmmintrin.h>

namespace kit {

namespace {

inline uint8_t Luma(int r, int g, int b)
{
    return static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}

inline uint8_t ChromaU(int r, int g, int b)
{
    return static_cast<uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
}

inline uint8_t ChromaV(int r, int g, int b)
{
    return static_cast<uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
}

void ScalarPairs(const uint8_t* in, uint8_t* out, int pairs)
{
    for (int i = 0; i < pairs; ++i, in += 6, out += 4) {
        const int b0 = in[0], g0 = in[1], r0 = in[2];
        const int b1 = in[3], g1 = in[4], r1 = in[5];
        const int b = (b0 + b1 + 1) >> 1, g = (g0 + g1 + 1) >> 1, r = (r0 + r1 + 1) >> 1;
        out[0] = Luma(r0, g0, b0);
        out[1] = ChromaU(r, g, b);
        out[2] = Luma(r1, g1, b1);
        out[3] = ChromaV(r, g, b);
    }
}

// Byte shuffles gathering one colour of 16 RGB24 pixels (48 bytes in three registers) into one
// register: for each register, where its bytes of that colour go (-1: zero).
using Shuffle = std::array<int8_t, 16>;

constexpr Shuffle Gather(int colour, int part)
{
    Shuffle mask {};
    for (int i = 0; i < 16; ++i) {
        const int source = i * 3 + colour - part * 16;
        mask[i] = source >= 0 && source < 16 ? static_cast<int8_t>(source) : -1;
    }
    return mask;
}

constexpr Shuffle kGather[3][3] = {
    {Gather(0, 0), Gather(0, 1), Gather(0, 2)},
    {Gather(1, 0), Gather(1, 1), Gather(1, 2)},
    {Gather(2, 0), Gather(2, 1), Gather(2, 2)},
};

__attribute__((target("ssse3"))) inline __m128i Load(const Shuffle& mask)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask.data()));
}

// One colour of 16 pixels.
__attribute__((target("ssse3"))) inline __m128i Plane(__m128i a, __m128i b, __m128i c, int colour)
{
    return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, Load(kGather[colour][0])),
                            _mm_shuffle_epi8(b, Load(kGather[colour][1]))),
        _mm_shuffle_epi8(c, Load(kGather[colour][2])));
}

// Y of 8 pixels in 16-bit lanes (unsigned arithmetic: the sum stays below 65536).
__attribute__((target("ssse3"))) inline __m128i Luma8(__m128i r, __m128i g, __m128i b)
{
    __m128i sum = _mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(66)), _mm_mullo_epi16(g, _mm_set1_epi16(129)));
    sum = _mm_add_epi16(sum, _mm_mullo_epi16(b, _mm_set1_epi16(25)));
    sum = _mm_add_epi16(sum, _mm_set1_epi16(128));
    return _mm_add_epi16(_mm_srli_epi16(sum, 8), _mm_set1_epi16(16));
}

// A chroma value of 8 pairs in 16-bit lanes (signed arithmetic: |sum| stays below 32768).
__attribute__((target("ssse3"))) inline __m128i Chroma8(
    __m128i r, __m128i g, __m128i b, int16_t kr, int16_t kg, int16_t kb)
{
    __m128i sum = _mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(kr)), _mm_mullo_epi16(g, _mm_set1_epi16(kg)));
    sum = _mm_add_epi16(sum, _mm_mullo_epi16(b, _mm_set1_epi16(kb)));
    sum = _mm_add_epi16(sum, _mm_set1_epi16(128));
    return _mm_add_epi16(_mm_srai_epi16(sum, 8), _mm_set1_epi16(128));
}

__attribute__((target("ssse3"))) void Ssse3Pairs(const uint8_t* in, uint8_t* out, int pairs)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_set1_epi16(0x00FF);
    int i = 0;
    for (; i + 8 <= pairs; i += 8, in += 48, out += 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
        const __m128i blue = Plane(a, b, c, 0);
        const __m128i green = Plane(a, b, c, 1);
        const __m128i red = Plane(a, b, c, 2);

        const __m128i yLow = Luma8(_mm_unpacklo_epi8(red, zero), _mm_unpacklo_epi8(green, zero),
            _mm_unpacklo_epi8(blue, zero));
        const __m128i yHigh = Luma8(_mm_unpackhi_epi8(red, zero), _mm_unpackhi_epi8(green, zero),
            _mm_unpackhi_epi8(blue, zero));
        const __m128i luma = _mm_packus_epi16(yLow, yHigh);

        // Rounded means of each pair: even pixels in the low byte of each 16-bit lane.
        const __m128i pairBlue = _mm_and_si128(_mm_avg_epu8(blue, _mm_srli_epi16(blue, 8)), low);
        const __m128i pairGreen = _mm_and_si128(_mm_avg_epu8(green, _mm_srli_epi16(green, 8)), low);
        const __m128i pairRed = _mm_and_si128(_mm_avg_epu8(red, _mm_srli_epi16(red, 8)), low);
        const __m128i u = Chroma8(pairRed, pairGreen, pairBlue, -38, -74, 112);
        const __m128i v = Chroma8(pairRed, pairGreen, pairBlue, 112, -94, -18);
        // U0 V0 U1 V1 ... as bytes, then interleaved with the lumas: Y0 U0 Y1 V0 ...
        const __m128i chroma = _mm_or_si128(u, _mm_slli_epi16(v, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(luma, chroma));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi8(luma, chroma));
    }
    ScalarPairs(in, out, pairs - i);
}

} // namespace

void Rgb24ToYuyv(const uint8_t* rgb, int width, int height, uint8_t* yuyv, int evenWidth, int evenHeight)
{
    static const bool ssse3 = platform::BestSimdLevel() != platform::SimdLevel::Scalar;
    const size_t inStride = static_cast<size_t>(width) * 3;
    const size_t outStride = static_cast<size_t>(evenWidth) * 2;
    for (int y = 0; y < evenHeight; ++y) {
        const uint8_t* in = rgb + inStride * (height - 1 - y);
        uint8_t* out = yuyv + outStride * y;
        if (ssse3)
            Ssse3Pairs(in, out, evenWidth / 2);
        else
            ScalarPairs(in, out, evenWidth / 2);
    }
}

} // namespace kit
