// The row kernels on AVX2, 32 pixels a step; rows end in the scalar kernels. Compiled for
// AVX2 function by function, so nothing else in the library needs it.
#include "platform/convert/ByteShuffles.h"
#include "platform/convert/RowKernels.h"

#include <immintrin.h>

#define TW_AVX2 __attribute__((target("avx2")))

namespace platform {

namespace {

using namespace shuffle;

TW_AVX2 inline __m256i Load(const ByteShuffle& s)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(s.bytes));
}

TW_AVX2 inline __m256i LoadU(const uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

TW_AVX2 inline __m128i LoadU128(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

struct Bgr16 {
    __m256i b, g, r;
};

// The multipliers of the split sums, hidden from the optimiser: as known constants it
// turns each 16-bit multiply into a chain of shifts and adds several times as long.
struct Multipliers {
    __m256i k42, k48, k100, k153;
};

TW_AVX2 inline __m256i Opaque(int16_t k)
{
    __m256i v = _mm256_set1_epi16(k);
    asm("" : "+x"(v));
    return v;
}

TW_AVX2 inline Multipliers MakeMultipliers()
{
    return {Opaque(42), Opaque(48), Opaque(100), Opaque(153)};
}

// Sixteen pixels of Y, U, V in 16-bit lanes to B, G, R by the split sums of YuvToRgb.h.
TW_AVX2 inline Bgr16 YuvToBgr(__m256i y, __m256i u, __m256i v, const Multipliers& k)
{
    const __m256i y1 = _mm256_sub_epi16(y, _mm256_set1_epi16(16));
    const __m256i d = _mm256_sub_epi16(u, _mm256_set1_epi16(128));
    const __m256i e = _mm256_sub_epi16(v, _mm256_set1_epi16(128));
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(y1, k.k42), _mm256_set1_epi16(128));
    const __m256i b = _mm256_add_epi16(_mm256_add_epi16(y1, _mm256_add_epi16(d, d)),
        _mm256_srai_epi16(_mm256_add_epi16(t, _mm256_slli_epi16(d, 2)), 8));
    const __m256i gLow
        = _mm256_sub_epi16(_mm256_add_epi16(t, _mm256_mullo_epi16(e, k.k48)), _mm256_mullo_epi16(d, k.k100));
    const __m256i g = _mm256_add_epi16(_mm256_sub_epi16(y1, e), _mm256_srai_epi16(gLow, 8));
    const __m256i r = _mm256_add_epi16(
        _mm256_add_epi16(y1, e), _mm256_srai_epi16(_mm256_add_epi16(t, _mm256_mullo_epi16(e, k.k153)), 8));
    return {b, g, r};
}

// Writes 96 bytes: the triplets of 32 pixels whose channels are bytes in pixel order.
TW_AVX2 inline void StoreTriplets(__m256i b, __m256i g, __m256i r, uint8_t* bgr)
{
    __m256i part[3];
    for (int i = 0; i < 3; ++i)
        part[i] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(b, Load(kTriplets[i][0])),
                                      _mm256_shuffle_epi8(g, Load(kTriplets[i][1]))),
            _mm256_shuffle_epi8(r, Load(kTriplets[i][2])));
    // Each half made the 48 bytes of its own 16 pixels.
    auto* out = reinterpret_cast<__m256i*>(bgr);
    _mm256_storeu_si256(out, _mm256_permute2x128_si256(part[0], part[1], 0x20));
    _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(part[2], part[0], 0x30));
    _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(part[1], part[2], 0x31));
}

// Pixels 0-7 and 16-23 come in `first`, 8-15 and 24-31 in `second`, so that packing the
// halves to bytes lands every channel in pixel order.
TW_AVX2 inline void ConvertAndStore(const Bgr16& first, const Bgr16& second, uint8_t* bgr)
{
    StoreTriplets(_mm256_packus_epi16(first.b, second.b), _mm256_packus_epi16(first.g, second.g),
        _mm256_packus_epi16(first.r, second.r), bgr);
}

TW_AVX2 void Yuy2Row(const uint8_t* yuy2, int width, uint8_t* bgr)
{
    const Multipliers k = MakeMultipliers();
    const __m256i lowBytes = _mm256_set1_epi16(0x00ff);
    const __m256i spreadU = Load(kYuy2U);
    const __m256i spreadV = Load(kYuy2V);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const uint8_t* p = yuy2 + 2 * x;
        // Pixels 0-7 with 16-23, and 8-15 with 24-31.
        const __m256i q0 = _mm256_inserti128_si256(_mm256_castsi128_si256(LoadU128(p)), LoadU128(p + 32), 1);
        const __m256i q1
            = _mm256_inserti128_si256(_mm256_castsi128_si256(LoadU128(p + 16)), LoadU128(p + 48), 1);
        ConvertAndStore(YuvToBgr(_mm256_and_si256(q0, lowBytes), _mm256_shuffle_epi8(q0, spreadU),
                            _mm256_shuffle_epi8(q0, spreadV), k),
            YuvToBgr(_mm256_and_si256(q1, lowBytes), _mm256_shuffle_epi8(q1, spreadU),
                _mm256_shuffle_epi8(q1, spreadV), k),
            bgr + 3 * x);
    }
    if (x < width)
        ScalarRowKernels().yuy2(yuy2 + 2 * x, width - x, bgr + 3 * x);
}

TW_AVX2 void Nv12Row(const uint8_t* y, const uint8_t* uv, int width, uint8_t* bgr)
{
    const Multipliers k = MakeMultipliers();
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i luma = LoadU(y + x);
        // 16 U V pairs: each 128 bits serves its own 16 pixels.
        const __m256i chroma = LoadU(uv + x);
        ConvertAndStore(
            YuvToBgr(_mm256_unpacklo_epi8(luma, zero), _mm256_shuffle_epi8(chroma, Load(kNv12U[0])),
                _mm256_shuffle_epi8(chroma, Load(kNv12V[0])), k),
            YuvToBgr(_mm256_unpackhi_epi8(luma, zero), _mm256_shuffle_epi8(chroma, Load(kNv12U[1])),
                _mm256_shuffle_epi8(chroma, Load(kNv12V[1])), k),
            bgr + 3 * x);
    }
    if (x < width)
        ScalarRowKernels().nv12(y + x, uv + x, width - x, bgr + 3 * x);
}

TW_AVX2 void I420Row(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, uint8_t* bgr)
{
    const Multipliers k = MakeMultipliers();
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i luma = LoadU(y + x);
        // 16 samples of each chroma row in both halves.
        const __m256i cu = _mm256_broadcastsi128_si256(LoadU128(u + x / 2));
        const __m256i cv = _mm256_broadcastsi128_si256(LoadU128(v + x / 2));
        ConvertAndStore(YuvToBgr(_mm256_unpacklo_epi8(luma, zero), _mm256_shuffle_epi8(cu, Load(kI420[0])),
                            _mm256_shuffle_epi8(cv, Load(kI420[0])), k),
            YuvToBgr(_mm256_unpackhi_epi8(luma, zero), _mm256_shuffle_epi8(cu, Load(kI420[1])),
                _mm256_shuffle_epi8(cv, Load(kI420[1])), k),
            bgr + 3 * x);
    }
    if (x < width)
        ScalarRowKernels().i420(y + x, u + x / 2, v + x / 2, width - x, bgr + 3 * x);
}

TW_AVX2 void Rgb32Row(const uint8_t* bgrx, int width, uint8_t* bgr)
{
    const __m256i drop = Load(kDropFourth);
    // After the byte shuffle each register holds 24 bytes in dwords 0-2 and 4-6; these moves
    // line them up so that three blends give the 96 bytes of 32 pixels.
    const __m256i first = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    const __m256i second = _mm256_setr_epi32(2, 4, 5, 6, 3, 3, 0, 1);
    const __m256i third = _mm256_setr_epi32(5, 6, 3, 3, 0, 1, 2, 4);
    const __m256i fourth = _mm256_setr_epi32(3, 3, 0, 1, 2, 4, 5, 6);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const uint8_t* in = bgrx + 4 * x;
        const __m256i p0 = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(LoadU(in), drop), first);
        const __m256i p1 = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(LoadU(in + 32), drop), second);
        const __m256i p2 = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(LoadU(in + 64), drop), third);
        const __m256i p3 = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(LoadU(in + 96), drop), fourth);
        auto* out = reinterpret_cast<__m256i*>(bgr + 3 * x);
        _mm256_storeu_si256(out, _mm256_blend_epi32(p0, p1, 0xc0));
        _mm256_storeu_si256(out + 1, _mm256_blend_epi32(p1, p2, 0xf0));
        _mm256_storeu_si256(out + 2, _mm256_blend_epi32(p2, p3, 0xfc));
    }
    if (x < width)
        ScalarRowKernels().rgb32(bgrx + 4 * x, width - x, bgr + 3 * x);
}

constexpr RowKernels kAvx2 {Yuy2Row, Nv12Row, I420Row, Rgb32Row};

} // namespace

const RowKernels& Avx2RowKernels()
{
    return kAvx2;
}

} // namespace platform
