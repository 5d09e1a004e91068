// The row kernels on SSSE3, 16 pixels a step; rows end in the scalar kernels. Compiled for
// SSSE3 function by function, so nothing else in the library needs it.
#include "platform/convert/ByteShuffles.h"
#include "platform/convert/RowKernels.h"

#include <immintrin.h>

// Put on each function below so that the compiler emits SSSE3 in that function alone. On a
// processor without SSSE3 these functions fault with an invalid instruction.
#define TW_SSSE3 __attribute__((target("ssse3")))

namespace platform {

namespace {

using namespace shuffle;

// An aligned load: the table's bytes must sit on a 16-byte boundary.
TW_SSSE3 inline __m128i Load(const ByteShuffle& s)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(s.bytes));
}

// An unaligned load of 16 bytes, since row pointers carry no alignment.
TW_SSSE3 inline __m128i LoadU(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Eight pixels per register in signed 16-bit lanes, not yet clamped to bytes.
struct Bgr16 {
    __m128i b, g, r;
};

// The multipliers of the split sums, hidden from the optimiser: as known constants it
// turns each 16-bit multiply into a chain of shifts and adds several times as long.
struct Multipliers {
    __m128i k42, k48, k100, k153;
};

TW_SSSE3 inline __m128i Opaque(int16_t k)
{
    __m128i v = _mm_set1_epi16(k);
    // The empty asm claims to read and change v in an XMM register, so the compiler can no longer
    // treat it as a known constant.
    asm("" : "+x"(v));
    return v;
}

TW_SSSE3 inline Multipliers MakeMultipliers()
{
    return {Opaque(42), Opaque(48), Opaque(100), Opaque(153)};
}

// Eight pixels of Y, U, V in 16-bit lanes to B, G, R by the split sums of YuvToRgb.h.
TW_SSSE3 inline Bgr16 YuvToBgr(__m128i y, __m128i u, __m128i v, const Multipliers& k)
{
    // Y - 16, U - 128 and V - 128 all stay within -128..239, well inside 16-bit lanes.
    const __m128i y1 = _mm_sub_epi16(y, _mm_set1_epi16(16));
    const __m128i d = _mm_sub_epi16(u, _mm_set1_epi16(128));
    const __m128i e = _mm_sub_epi16(v, _mm_set1_epi16(128));
    // y' is at most 239, so 42 y' + 128 is at most 10166 and the 16-bit mullo is exact.
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(y1, k.k42), _mm_set1_epi16(128));
    // Blue is (y' + 2d) + ((t + 4d) >> 8). For Y 235 and U 128: y' is 219 and t is 9326, and 9326
    // >> 8 is 36. That gives 255, the same as the scalar (298 * 219 + 128) >> 8.
    const __m128i b = _mm_add_epi16(
        _mm_add_epi16(y1, _mm_add_epi16(d, d)), _mm_srai_epi16(_mm_add_epi16(t, _mm_slli_epi16(d, 2)), 8));
    const __m128i gLow
        = _mm_sub_epi16(_mm_add_epi16(t, _mm_mullo_epi16(e, k.k48)), _mm_mullo_epi16(d, k.k100));
    // srai shifts in sign bits, so a negative remainder rounds down just as the scalar >> does.
    const __m128i g = _mm_add_epi16(_mm_sub_epi16(y1, e), _mm_srai_epi16(gLow, 8));
    const __m128i r = _mm_add_epi16(
        _mm_add_epi16(y1, e), _mm_srai_epi16(_mm_add_epi16(t, _mm_mullo_epi16(e, k.k153)), 8));
    return {b, g, r};
}

// Pixels 0-7 in `first`, 8-15 in `second`; writes their 48 bytes of triplets.
TW_SSSE3 inline void ConvertAndStore(const Bgr16& first, const Bgr16& second, uint8_t* bgr)
{
    // packus saturates each signed 16-bit lane to 0..255, which is the clamp of the scalar kernel.
    const __m128i b = _mm_packus_epi16(first.b, second.b);
    const __m128i g = _mm_packus_epi16(first.g, second.g);
    const __m128i r = _mm_packus_epi16(first.r, second.r);
    auto* out = reinterpret_cast<__m128i*>(bgr);
    // Each of the three 16-byte output slices is built from one shuffle of each channel, ORed
    // together.
    for (int i = 0; i < 3; ++i)
        _mm_storeu_si128(out + i,
            _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(b, Load(kTriplets[i][0])),
                             _mm_shuffle_epi8(g, Load(kTriplets[i][1]))),
                _mm_shuffle_epi8(r, Load(kTriplets[i][2]))));
}

TW_SSSE3 void Yuy2Row(const uint8_t* yuy2, int width, uint8_t* bgr)
{
    const Multipliers k = MakeMultipliers();
    // Keeps the low byte of each 16-bit pair, zero-extended. These are the luma samples at even
    // byte offsets.
    const __m128i lowBytes = _mm_set1_epi16(0x00ff);
    const __m128i spreadU = Load(kYuy2U);
    const __m128i spreadV = Load(kYuy2V);
    int x = 0;
    // 16 pixels are 32 bytes of YUY2. q0 holds pixels 0-7 and q1 holds pixels 8-15, and each is
    // converted as eight 16-bit lanes.
    for (; x + 16 <= width; x += 16) {
        const __m128i q0 = LoadU(yuy2 + 2 * x);
        const __m128i q1 = LoadU(yuy2 + 2 * x + 16);
        ConvertAndStore(YuvToBgr(_mm_and_si128(q0, lowBytes), _mm_shuffle_epi8(q0, spreadU),
                            _mm_shuffle_epi8(q0, spreadV), k),
            YuvToBgr(
                _mm_and_si128(q1, lowBytes), _mm_shuffle_epi8(q1, spreadU), _mm_shuffle_epi8(q1, spreadV), k),
            bgr + 3 * x);
    }
    // The remaining pixels go through the scalar row. There are fewer than 16 of them, and their
    // count is even because width is.
    if (x < width)
        ScalarRowKernels().yuy2(yuy2 + 2 * x, width - x, bgr + 3 * x);
}

TW_SSSE3 void Nv12Row(const uint8_t* y, const uint8_t* uv, int width, uint8_t* bgr)
{
    const Multipliers k = MakeMultipliers();
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    // 16 luma bytes and the 16 chroma bytes of their eight U V pairs. Unpacking with zero widens
    // the luma to 16 bits, first the low half, then the high half.
    for (; x + 16 <= width; x += 16) {
        const __m128i luma = LoadU(y + x);
        const __m128i chroma = LoadU(uv + x);
        ConvertAndStore(YuvToBgr(_mm_unpacklo_epi8(luma, zero), _mm_shuffle_epi8(chroma, Load(kNv12U[0])),
                            _mm_shuffle_epi8(chroma, Load(kNv12V[0])), k),
            YuvToBgr(_mm_unpackhi_epi8(luma, zero), _mm_shuffle_epi8(chroma, Load(kNv12U[1])),
                _mm_shuffle_epi8(chroma, Load(kNv12V[1])), k),
            bgr + 3 * x);
    }
    // uv advances one byte per pixel, since each pair takes 2 bytes and serves 2 pixels.
    if (x < width)
        ScalarRowKernels().nv12(y + x, uv + x, width - x, bgr + 3 * x);
}

TW_SSSE3 void I420Row(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, uint8_t* bgr)
{
    const Multipliers k = MakeMultipliers();
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i luma = LoadU(y + x);
        // Eight U and eight V samples serve the 16 pixels, so an 8-byte load at x / 2 is enough.
        // kI420[0] and kI420[1] spread the samples over pixels 0-7 and pixels 8-15.
        const __m128i cu = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + x / 2));
        const __m128i cv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + x / 2));
        ConvertAndStore(YuvToBgr(_mm_unpacklo_epi8(luma, zero), _mm_shuffle_epi8(cu, Load(kI420[0])),
                            _mm_shuffle_epi8(cv, Load(kI420[0])), k),
            YuvToBgr(_mm_unpackhi_epi8(luma, zero), _mm_shuffle_epi8(cu, Load(kI420[1])),
                _mm_shuffle_epi8(cv, Load(kI420[1])), k),
            bgr + 3 * x);
    }
    if (x < width)
        ScalarRowKernels().i420(y + x, u + x / 2, v + x / 2, width - x, bgr + 3 * x);
}

TW_SSSE3 void Rgb32Row(const uint8_t* bgrx, int width, uint8_t* bgr)
{
    // kDropFourth leaves each load's 12 bytes of B G R in its low bytes.
    const __m128i drop = Load(kDropFourth);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        __m128i packed[4];
        for (int i = 0; i < 4; ++i)
            packed[i] = _mm_shuffle_epi8(LoadU(bgrx + 4 * x + 16 * i), drop);
        // Four runs of 12 bytes joined into three registers.
        auto* out = reinterpret_cast<__m128i*>(bgr + 3 * x);
        // The runs land at bytes 0, 12, 24 and 36. The first store takes run 0 and the first 4
        // bytes of run 1. The second takes bytes 4-11 of run 1 and bytes 0-7 of run 2. The third
        // takes bytes 8-11 of run 2 and all of run 3.
        _mm_storeu_si128(out, _mm_or_si128(packed[0], _mm_slli_si128(packed[1], 12)));
        _mm_storeu_si128(out + 1, _mm_or_si128(_mm_srli_si128(packed[1], 4), _mm_slli_si128(packed[2], 8)));
        _mm_storeu_si128(out + 2, _mm_or_si128(_mm_srli_si128(packed[2], 8), _mm_slli_si128(packed[3], 4)));
    }
    if (x < width)
        ScalarRowKernels().rgb32(bgrx + 4 * x, width - x, bgr + 3 * x);
}

// Same member order as RowKernels: yuy2, nv12, i420, rgb32.
constexpr RowKernels kSsse3 {Yuy2Row, Nv12Row, I420Row, Rgb32Row};

} // namespace

const RowKernels& Ssse3RowKernels()
{
    return kSsse3;
}

} // namespace platform
