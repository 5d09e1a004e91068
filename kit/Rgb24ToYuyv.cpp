/*
 * Converts a bottom-up RGB24 picture to top-down packed YUYV, row by row. Rgb24ToYuyv takes a row
 * function once from ActiveRgb24RowToYuyv and hands it each output row's source row. Row functions
 * work on pixel pairs: the AVX2 one takes 16 pairs per step and passes the rest to the SSSE3 one,
 * which takes 8 per step and passes its rest to the scalar one. The vector functions repeat the
 * scalar formulas lane by lane.
 */
#include "kit/Rgb24ToYuyv.h"

#include "platform/cpu/CpuLevel.h"

#include <array>
#include <immintrin.h>

namespace kit {

namespace {

inline uint8_t Luma(int r, int g, int b)
{
    // White gives ((220 * 255 + 128) >> 8) + 16 = 235 and black gives 16.
    return static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}

inline uint8_t ChromaU(int r, int g, int b)
{
    // Any grey gives 128, since the weights sum to zero. Negative sums rely on >> flooring, as
    // _mm_srai_epi16 does in the vector paths: pure red gives floor(-9562 / 256) = -38, so U = 90.
    // U and V stay within 16..240.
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
        // Luma is per pixel, but both chroma values come from the pair's means, rounded up on
        // halves: blues 10 and 13 give 24 >> 1 = 12.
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

// Output byte i wants byte 3i + colour of the 48-byte block. When that byte lies in register part,
// the mask holds its index there; otherwise it holds -1, whose high bit makes pshufb write zero.
// Green from the middle register: i = 5 takes byte 0, while i = 11 needs byte 18 and gets -1.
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
    // Each output byte has its source in exactly one of the three registers, so ORing the three
    // shuffles gives the colour's 16 bytes in pixel order.
    return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, Load(kGather[colour][0])),
                            _mm_shuffle_epi8(b, Load(kGather[colour][1]))),
        _mm_shuffle_epi8(c, Load(kGather[colour][2])));
}

// Y of 8 pixels in 16-bit lanes (unsigned arithmetic: the sum stays below 65536).
__attribute__((target("ssse3"))) inline __m128i Luma8(__m128i r, __m128i g, __m128i b)
{
    // The largest sum, 220 * 255 + 128 = 56228, overflows a signed 16-bit lane but not an unsigned
    // one, hence the logical shift.
    __m128i sum = _mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(66)), _mm_mullo_epi16(g, _mm_set1_epi16(129)));
    sum = _mm_add_epi16(sum, _mm_mullo_epi16(b, _mm_set1_epi16(25)));
    sum = _mm_add_epi16(sum, _mm_set1_epi16(128));
    return _mm_add_epi16(_mm_srli_epi16(sum, 8), _mm_set1_epi16(16));
}

// A chroma value of 8 pairs in 16-bit lanes (signed arithmetic: |sum| stays below 32768).
__attribute__((target("ssse3"))) inline __m128i Chroma8(
    __m128i r, __m128i g, __m128i b, int16_t kr, int16_t kg, int16_t kb)
{
    // Sums stay within about plus or minus 28700, and the arithmetic shift floors negatives like
    // the scalar >>.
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
    // Each step handles 8 pairs, 48 bytes in and 32 out. The loop runs only while 8 whole pairs
    // remain, so the three loads stay inside the row.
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
        // Shifting right by 8 puts each odd pixel under its even one. _mm_avg_epu8 then gives (a +
        // b + 1) >> 1, as ScalarPairs does, and the mask drops the high byte's unwanted average.
        const __m128i pairGreen = _mm_and_si128(_mm_avg_epu8(green, _mm_srli_epi16(green, 8)), low);
        const __m128i pairRed = _mm_and_si128(_mm_avg_epu8(red, _mm_srli_epi16(red, 8)), low);
        const __m128i u = Chroma8(pairRed, pairGreen, pairBlue, -38, -74, 112);
        const __m128i v = Chroma8(pairRed, pairGreen, pairBlue, 112, -94, -18);
        // U0 V0 U1 V1 ... as bytes, then interleaved with the lumas: Y0 U0 Y1 V0 ...
        const __m128i chroma = _mm_or_si128(u, _mm_slli_epi16(v, 8));
        // U fits its lane's low byte (16..240), so the OR with the shifted V cannot collide. The
        // low unpack writes pixels 0..7 as Y0 U0 Y1 V0 ..., and the high one writes pixels 8..15.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(luma, chroma));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi8(luma, chroma));
    }
    ScalarPairs(in, out, pairs - i);
}

// The same on AVX2: each 128-bit lane converts a block of 16 pixels as above, two blocks at a
// time.
__attribute__((target("avx2"))) inline __m256i Load2(const Shuffle& mask)
{
    // _mm256_shuffle_epi8 shuffles within each 128-bit lane, so the mask is copied into both lanes
    // to serve both blocks.
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask.data())));
}

__attribute__((target("avx2"))) inline __m256i Plane2(__m256i a, __m256i b, __m256i c, int colour)
{
    return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(a, Load2(kGather[colour][0])),
                               _mm256_shuffle_epi8(b, Load2(kGather[colour][1]))),
        _mm256_shuffle_epi8(c, Load2(kGather[colour][2])));
}

__attribute__((target("avx2"))) inline __m256i Luma16(__m256i r, __m256i g, __m256i b)
{
    __m256i sum = _mm256_add_epi16(
        _mm256_mullo_epi16(r, _mm256_set1_epi16(66)), _mm256_mullo_epi16(g, _mm256_set1_epi16(129)));
    sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(b, _mm256_set1_epi16(25)));
    sum = _mm256_add_epi16(sum, _mm256_set1_epi16(128));
    return _mm256_add_epi16(_mm256_srli_epi16(sum, 8), _mm256_set1_epi16(16));
}

__attribute__((target("avx2"))) inline __m256i Chroma16(
    __m256i r, __m256i g, __m256i b, int16_t kr, int16_t kg, int16_t kb)
{
    __m256i sum = _mm256_add_epi16(
        _mm256_mullo_epi16(r, _mm256_set1_epi16(kr)), _mm256_mullo_epi16(g, _mm256_set1_epi16(kg)));
    sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(b, _mm256_set1_epi16(kb)));
    sum = _mm256_add_epi16(sum, _mm256_set1_epi16(128));
    return _mm256_add_epi16(_mm256_srai_epi16(sum, 8), _mm256_set1_epi16(128));
}

__attribute__((target("avx2"))) inline __m256i LoadBlocks(const uint8_t* first, const uint8_t* second)
{
    // With Avx2Pairs's offsets 0/48, 16/64 and 32/80, a, b and c hold the thirds of two 48-byte
    // blocks side by side.
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(second)), 1);
}

__attribute__((target("avx2"))) void Avx2Pairs(const uint8_t* in, uint8_t* out, int pairs)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = _mm256_set1_epi16(0x00FF);
    int i = 0;
    for (; i + 16 <= pairs; i += 16, in += 96, out += 64) {
        const __m256i a = LoadBlocks(in, in + 48);
        const __m256i b = LoadBlocks(in + 16, in + 64);
        const __m256i c = LoadBlocks(in + 32, in + 80);
        const __m256i blue = Plane2(a, b, c, 0);
        const __m256i green = Plane2(a, b, c, 1);
        const __m256i red = Plane2(a, b, c, 2);

        const __m256i yLow = Luma16(_mm256_unpacklo_epi8(red, zero), _mm256_unpacklo_epi8(green, zero),
            _mm256_unpacklo_epi8(blue, zero));
        const __m256i yHigh = Luma16(_mm256_unpackhi_epi8(red, zero), _mm256_unpackhi_epi8(green, zero),
            _mm256_unpackhi_epi8(blue, zero));
        const __m256i luma = _mm256_packus_epi16(yLow, yHigh);

        const __m256i pairBlue = _mm256_and_si256(_mm256_avg_epu8(blue, _mm256_srli_epi16(blue, 8)), low);
        const __m256i pairGreen = _mm256_and_si256(_mm256_avg_epu8(green, _mm256_srli_epi16(green, 8)), low);
        const __m256i pairRed = _mm256_and_si256(_mm256_avg_epu8(red, _mm256_srli_epi16(red, 8)), low);
        const __m256i u = Chroma16(pairRed, pairGreen, pairBlue, -38, -74, 112);
        const __m256i v = Chroma16(pairRed, pairGreen, pairBlue, 112, -94, -18);
        const __m256i chroma = _mm256_or_si256(u, _mm256_slli_epi16(v, 8));
        // Unpacks and packs stay within lanes. first holds block 1's output bytes 0..15 in lane 0
        // and block 2's in lane 1, and second holds their bytes 16..31. Selector 0x20 joins the
        // two lane 0s, and 0x31 joins the two lane 1s.
        const __m256i first = _mm256_unpacklo_epi8(luma, chroma);
        const __m256i second = _mm256_unpackhi_epi8(luma, chroma);
        // Lane 0 holds the first block's 32 bytes, lane 1 the second's.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_permute2x128_si256(first, second, 0x31));
    }
    // The remaining 0..15 pairs go to Ssse3Pairs, which hands its own remainder to ScalarPairs.
    Ssse3Pairs(in, out, pairs - i);
}

template <void (*Pairs)(const uint8_t*, uint8_t*, int)>
void Row(const uint8_t* rgb, uint8_t* yuyv, int evenWidth)
{
    Pairs(rgb, yuyv, evenWidth / 2);
}

} // namespace

Rgb24RowConverter ActiveRgb24RowToYuyv()
{
    // There are no 512-bit rows, so Avx512 uses the AVX2 ones.
    switch (platform::ActiveCpuLevel()) {
    case platform::CpuLevel::Avx512:
    case platform::CpuLevel::Avx2:
        return Row<Avx2Pairs>;
    case platform::CpuLevel::Ssse3:
        return Row<Ssse3Pairs>;
    case platform::CpuLevel::Plain:
        break;
    }
    return Row<ScalarPairs>;
}

void Rgb24ToYuyv(const uint8_t* rgb, int width, int height, uint8_t* yuyv, int evenWidth, int evenHeight)
{
    const Rgb24RowConverter convert = ActiveRgb24RowToYuyv();
    const size_t inStride = static_cast<size_t>(width) * 3;
    const size_t outStride = static_cast<size_t>(evenWidth) * 2;
    for (int y = 0; y < evenHeight; ++y)
        convert(rgb + inStride * (height - 1 - y), yuyv + outStride * y, evenWidth);
}

} // namespace kit
