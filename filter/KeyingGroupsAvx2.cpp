// The group verdicts on AVX2: four samples a step, as 32-bit lanes for the channel tests and as
// doubles for the distance, computed with the very operations of the per-sample rules. Compiled
// for AVX2 function by function, so nothing else in the library needs it.
#include "filter/KeyingGroups.h"
#include "platform/cpu/CpuLevel.h"

#include <array>
#include <cstring>
#include <immintrin.h>

#define TW_AVX2 __attribute__((target("avx2")))

namespace {

struct Channels {
    __m128i red, green, blue;
};

// The blue, green and red bytes of four pixels (12 bytes from p, 16 read) as 32-bit lanes.
TW_AVX2 inline Channels LoadFour(const uint8_t* p)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i blue = _mm_setr_epi8(0, -1, -1, -1, 3, -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1);
    const __m128i green = _mm_setr_epi8(1, -1, -1, -1, 4, -1, -1, -1, 7, -1, -1, -1, 10, -1, -1, -1);
    const __m128i red = _mm_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);
    return {_mm_shuffle_epi8(bytes, red), _mm_shuffle_epi8(bytes, green), _mm_shuffle_epi8(bytes, blue)};
}

// Per lane, all ones where the sample passes the green test, and where it is plainly subject.
struct LaneTests {
    __m128i green, subject;
};

TW_AVX2 inline __m256d Widen(__m128i mask)
{
    return _mm256_castsi256_pd(_mm256_cvtepi32_epi64(mask));
}

// Four doubles of a table by 32-bit indices.
TW_AVX2 inline __m256d Gather(const double* table, __m128i indices)
{
    return _mm256_mask_i32gather_pd(
        _mm256_setzero_pd(), table, indices, _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), 8);
}

// The value a step stands for, as doubles: the step, or with smoothing a third of it, there
// within a rounding of the value (the distance is only taken clear of its guard).
TW_AVX2 inline __m256d Values(__m128i steps, const GroupTables& t)
{
    const __m256d value = _mm256_cvtepi32_pd(steps);
    return t.smoothed ? _mm256_mul_pd(value, _mm256_set1_pd(1.0 / 3)) : value;
}

// Back to 32-bit lanes: the low half of every 64-bit mask.
TW_AVX2 inline __m128i Narrow(__m256d mask)
{
    return _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(_mm256_castpd_si256(mask), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
}

TW_AVX2 inline LaneTests Test(const Channels& s, const GroupTables& t)
{
    // Green test: red and blue below the limit of their green.
    const __m128i limit = _mm_i32gather_epi32(t.greenLimits, s.green, 4);
    const __m128i green = _mm_and_si128(_mm_cmpgt_epi32(limit, s.red), _mm_cmpgt_epi32(limit, s.blue));

    // Spill: R < G + 40, B < G + 40, R > B, G > 80 on the values, compared in steps. With
    // smoothing a step is a third: the value tests are the step tests with 120 and 240, except
    // where R or B lies exactly 120 steps above G, where the rounding of the thirds decides (as
    // 386 / 3 < 266 / 3 + 40 does): such a sample is never plainly subject.
    const int32_t unit = t.smoothed ? 3 : 1;
    const __m128i g40 = _mm_add_epi32(s.green, _mm_set1_epi32(40 * unit));
    const __m128i spill = _mm_and_si128(
        _mm_and_si128(_mm_cmpgt_epi32(g40, s.red), _mm_cmpgt_epi32(g40, s.blue)),
        _mm_and_si128(_mm_cmpgt_epi32(s.red, s.blue), _mm_cmpgt_epi32(s.green, _mm_set1_epi32(80 * unit))));
    __m128i notSubject = _mm_or_si128(green, spill);
    if (t.smoothed)
        notSubject = _mm_or_si128(
            notSubject, _mm_or_si128(_mm_cmpeq_epi32(s.red, g40), _mm_cmpeq_epi32(s.blue, g40)));
    const __m128i subject = _mm_andnot_si128(notSubject, _mm_set1_epi32(-1));
    return {green, subject};
}

// Per lane, all ones where the sample is near the key, as the per-sample rule approximates the
// distance, and clear of its guard.
TW_AVX2 inline __m128i Near(const Channels& s, const GroupTables& t)
{
    const __m128i normalise = _mm_cmpgt_epi32(_mm_set1_epi32(t.lastNormalisedGreen + 1), s.green);
    const __m256d scale = Gather(t.greenScales, s.green);
    const __m256d normaliseMask = Widen(normalise);
    __m256d red = Values(s.red, t);
    __m256d blue = Values(s.blue, t);
    red = _mm256_blendv_pd(red, _mm256_mul_pd(red, scale), normaliseMask);
    blue = _mm256_blendv_pd(blue, _mm256_mul_pd(blue, scale), normaliseMask);
    const __m256d dr = _mm256_sub_pd(red, _mm256_set1_pd(t.keyRed));
    const __m256d db = _mm256_sub_pd(blue, _mm256_set1_pd(t.keyBlue));
    const __m256d sum = _mm256_add_pd(_mm256_mul_pd(dr, dr), _mm256_mul_pd(db, db));
    const __m256d limit2 = _mm256_set1_pd(t.nearLimit2);
    const __m256d guard = _mm256_mul_pd(_mm256_set1_pd(1e-7), _mm256_add_pd(sum, limit2));
    const __m256d near = _mm256_cmp_pd(sum, _mm256_sub_pd(limit2, guard), _CMP_LT_OQ);
    return Narrow(near);
}

TW_AVX2 inline bool All(__m128i mask)
{
    return _mm_movemask_ps(_mm_castsi128_ps(mask)) == 0xf;
}

// The verdict on the samples of a group, four to a Channels: screen needs every sample green and
// near the key (the distance is only worked out where every sample is green), subject every
// sample plainly subject. Inlined into each kernel.
template <size_t N>
TW_AVX2 inline __attribute__((always_inline)) GroupVerdict Verdict(
    const std::array<Channels, N>& fours, const GroupTables& t)
{
    __m128i green = _mm_set1_epi32(-1), subject = green;
    for (const Channels& s : fours) {
        const LaneTests tests = Test(s, t);
        green = _mm_and_si128(green, tests.green);
        subject = _mm_and_si128(subject, tests.subject);
    }
    if (All(green)) {
        if (!t.screenPossible)
            return GroupVerdict::Mixed;
        __m128i near = _mm_set1_epi32(-1);
        for (const Channels& s : fours)
            near = _mm_and_si128(near, Near(s, t));
        return All(near) ? GroupVerdict::Screen : GroupVerdict::Mixed;
    }
    return All(subject) ? GroupVerdict::Subject : GroupVerdict::Mixed;
}

// (sample + 2 * previous): the smoothed sample in thirds.
TW_AVX2 inline Channels Smooth(const Channels& s, const Channels& previous)
{
    const auto smooth
        = [](__m128i sample, __m128i prev) { return _mm_add_epi32(sample, _mm_add_epi32(prev, prev)); };
    return {smooth(s.red, previous.red), smooth(s.green, previous.green), smooth(s.blue, previous.blue)};
}

TW_AVX2 inline void Store(const Channels& s, GroupSamples& samples, int offset)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(samples.red + offset), s.red);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(samples.green + offset), s.green);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(samples.blue + offset), s.blue);
}

// The smoothed samples of four pixels, truncated, as 12 bytes blue, green, red (a third of a
// step below 766 is exactly (step * 43691) >> 17).
TW_AVX2 inline __m128i Third(__m128i steps)
{
    return _mm_srli_epi32(_mm_mullo_epi32(steps, _mm_set1_epi32(43691)), 17);
}

TW_AVX2 inline __m128i PreviousBytes(const Channels& s)
{
    const __m128i packed = _mm_or_si128(
        _mm_or_si128(Third(s.blue), _mm_slli_epi32(Third(s.green), 8)), _mm_slli_epi32(Third(s.red), 16));
    return _mm_shuffle_epi8(packed, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
}

// Writes four pixels' smoothed samples to consecutive pixels from p, touching no other byte.
TW_AVX2 inline void StoreTwelve(uint8_t* p, __m128i bytes)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), bytes);
    const int32_t last = _mm_extract_epi32(bytes, 2);
    std::memcpy(p + 8, &last, 4);
}

TW_AVX2 GroupVerdict PixelsAvx2(
    const uint8_t* row, uint8_t* previous, const GroupTables& tables, GroupSamples& samples)
{
    Channels left = LoadFour(row), right = LoadFour(row + 12);
    if (previous != nullptr) {
        left = Smooth(left, LoadFour(previous));
        right = Smooth(right, LoadFour(previous + 12));
    }
    Store(left, samples, 0);
    Store(right, samples, 4);
    if (previous != nullptr) {
        StoreTwelve(previous, PreviousBytes(left));
        StoreTwelve(previous + 12, PreviousBytes(right));
    }
    return Verdict(std::array {left, right}, tables);
}

// The four blocks' means, rounded down, from the eight pixels of each of two rows.
TW_AVX2 inline __m128i BlockMeans(__m128i lowLeft, __m128i lowRight, __m128i highLeft, __m128i highRight)
{
    // Sums of the two rows, then of horizontal pairs: hadd pairs lanes 0+1, 2+3 of each half.
    const __m128i left = _mm_add_epi32(lowLeft, highLeft);
    const __m128i right = _mm_add_epi32(lowRight, highRight);
    return _mm_srli_epi32(_mm_hadd_epi32(left, right), 2);
}

// The first pixels of four blocks (every second pixel of eight from p) as 32-bit lanes.
TW_AVX2 inline Channels LoadEverySecond(const uint8_t* p)
{
    const Channels left = LoadFour(p), right = LoadFour(p + 12);
    const auto even = [](__m128i a, __m128i b) {
        return _mm_castps_si128(
            _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
    };
    return {even(left.red, right.red), even(left.green, right.green), even(left.blue, right.blue)};
}

TW_AVX2 GroupVerdict BlocksAvx2(const uint8_t* row, const uint8_t* rowAbove, uint8_t* previous,
    const GroupTables& tables, GroupSamples& samples)
{
    const Channels lowLeft = LoadFour(row), lowRight = LoadFour(row + 12);
    const Channels highLeft = LoadFour(rowAbove), highRight = LoadFour(rowAbove + 12);
    Channels means {BlockMeans(lowLeft.red, lowRight.red, highLeft.red, highRight.red),
        BlockMeans(lowLeft.green, lowRight.green, highLeft.green, highRight.green),
        BlockMeans(lowLeft.blue, lowRight.blue, highLeft.blue, highRight.blue)};
    if (previous != nullptr)
        means = Smooth(means, LoadEverySecond(previous));
    Store(means, samples, 0);
    if (previous != nullptr) {
        // The blocks' first pixels, every second pixel.
        alignas(16) uint8_t bytes[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes), PreviousBytes(means));
        for (int i = 0; i < 4; ++i)
            std::memcpy(previous + 6 * i, bytes + 3 * i, 3);
    }
    return Verdict(std::array {means}, tables);
}

constexpr GroupKernels kAvx2Kernels {PixelsAvx2, BlocksAvx2};

} // namespace

const GroupKernels* ActiveGroupKernels()
{
    return platform::ActiveCpuLevel() >= platform::CpuLevel::Avx2 ? &kAvx2Kernels : nullptr;
}
