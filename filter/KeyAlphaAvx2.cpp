#include "filter/KeyAlphaAvx2.h"

#include "platform/cpu/CpuLevel.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>

// Everything below is internal to this file, the shared rules included, and compiled for AVX2,
// so the whole alpha inlines into one function that only runs where the processor has AVX2.
#pragma GCC push_options
#pragma GCC target("avx2")
#include "filter/KeyAlphaRules.h"

namespace {

double Lane(__m256d v, int lane)
{
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, v);
    return lanes[lane];
}

// Lanes 0 to 2 of toRed: keyRed * channel / keyChannel for the red, green and blue channel (the
// red terms of the three scaled distances); toGreen, toBlue likewise. bounds: lanes 0 to 2 the
// channels' bounds.
ColourMeasures MeasuresFrom(
    const Rgb& c, const KeyColor& key, __m256d toRed, __m256d toGreen, __m256d toBlue, __m256d bounds)
{
    const __m256d dr = _mm256_sub_pd(_mm256_set1_pd(c.red), toRed);
    const __m256d dg = _mm256_sub_pd(_mm256_set1_pd(c.green), toGreen);
    const __m256d db = _mm256_sub_pd(_mm256_set1_pd(c.blue), toBlue);
    const double colourfulness2
        = (c.red - c.green) * (c.red - c.green) + (c.green - c.blue) * (c.green - c.blue);
    const __m256d sums
        = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dr, dr), _mm256_mul_pd(dg, dg)), _mm256_mul_pd(db, db));
    const __m256d roots = _mm256_sqrt_pd(_mm256_blend_pd(sums, _mm256_set1_pd(colourfulness2), 0b1000));

    // dR * keyRed / keyGreen and dB * keyBlue / keyGreen in one division.
    const __m128d low = _mm256_castpd256_pd128(roots), high = _mm256_extractf128_pd(roots, 1);
    const __m128d weighted
        = _mm_div_pd(_mm_mul_pd(_mm_unpacklo_pd(low, high), _mm_setr_pd(key.keyRed, key.keyBlue)),
            _mm_set1_pd(key.keyGreen));
    const double dG = _mm_cvtsd_f64(_mm_unpackhi_pd(low, low));
    const double D = dG + _mm_cvtsd_f64(weighted) + _mm_cvtsd_f64(_mm_unpackhi_pd(weighted, weighted));
    return {Lane(bounds, 0), Lane(bounds, 1), Lane(bounds, 2), D, Lane(roots, 3)};
}

// The key's channels scaled by value / keyChannel (lanes 0 to 2) and the channel's bound (lane 3),
// ScaledBound's arithmetic for red and blue, the green's (factor 1, which changes no value) for
// green: one division.
__m256d Record(double value, double keyChannel, double factor, const KeyColor& key)
{
    const double scaledKey = keyChannel * factor;
    const bool below = value < scaledKey;
    const __m256d numerators = _mm256_setr_pd(
        key.keyRed * value, key.keyGreen * value, key.keyBlue * value, below ? value : value - scaledKey);
    const __m256d quotients = _mm256_div_pd(
        numerators, _mm256_setr_pd(keyChannel, keyChannel, keyChannel, below ? keyChannel : 255 - scaledKey));
    const double bound = below ? 1 - Lane(quotients, 3) * factor : Lane(quotients, 3);
    return _mm256_blend_pd(quotients, _mm256_set1_pd(bound), 0b1000);
}

// Rows to columns: the records of the red, green and blue value become the vectors of
// MeasuresFrom.
struct Columns {
    __m256d toRed, toGreen, toBlue, bounds;
};

Columns Transpose(__m256d red, __m256d green, __m256d blue)
{
    const __m256d zero = _mm256_setzero_pd();
    const __m256d rgLow = _mm256_unpacklo_pd(red, green), rgHigh = _mm256_unpackhi_pd(red, green);
    const __m256d bLow = _mm256_unpacklo_pd(blue, zero), bHigh = _mm256_unpackhi_pd(blue, zero);
    return {_mm256_permute2f128_pd(rgLow, bLow, 0x20), _mm256_permute2f128_pd(rgHigh, bHigh, 0x20),
        _mm256_permute2f128_pd(rgLow, bLow, 0x31), _mm256_permute2f128_pd(rgHigh, bHigh, 0x31)};
}

Rgb Unmix(const Rgb& working, double alpha, const KeyColor& key)
{
    const __m256d w = _mm256_setr_pd(working.red, working.green, working.blue, 0);
    const __m256d k = _mm256_setr_pd(key.keyRed, key.keyGreen, key.keyBlue, 0);
    // std::max(x, 0.0), operands in its order.
    const __m256d out = _mm256_max_pd(_mm256_setzero_pd(),
        _mm256_div_pd(_mm256_sub_pd(w, _mm256_mul_pd(_mm256_set1_pd(1 - alpha), k)), _mm256_set1_pd(alpha)));
    return {Lane(out, 0), Lane(out, 1), Lane(out, 2)};
}

// The bounds and distances read from the records of the key.
struct RecordArithmetic {
    const KeyMeasureRecord* const (&records)[3];

    ColourMeasures Measures(const Rgb& c, const KeyColor& key) const
    {
        const Columns columns = Transpose(_mm256_load_pd(records[0]->scaledKey),
            _mm256_load_pd(records[1]->scaledKey), _mm256_load_pd(records[2]->scaledKey));
        return MeasuresFrom(c, key, columns.toRed, columns.toGreen, columns.toBlue, columns.bounds);
    }

    static Rgb Unmix(const Rgb& working, double alpha, const KeyColor& key)
    {
        return ::Unmix(working, alpha, key);
    }
};

// The still-green test with the three channel divisions of a candidate in one vector division.
// At a = 1 the foreground is the working colour itself (w - k * 0 divided by 1), so the first
// candidate, which every search tests, needs none.
class StillGreenLanes {
public:
    explicit StillGreenLanes(const StillGreenTest& test)
        : m_test(test)
        , m_working(_mm256_setr_pd(test.working.red, test.working.green, test.working.blue, 0))
        , m_key(_mm256_setr_pd(test.key.keyRed, test.key.keyGreen, test.key.keyBlue, 0))
    {
    }

    bool operator()(double a) const
    {
        const __m256d f = a == 1
            ? m_working
            : _mm256_div_pd(
                _mm256_sub_pd(m_working, _mm256_mul_pd(m_key, _mm256_set1_pd(1 - a))), _mm256_set1_pd(a));
        // Clamp(f, 0, 255), operands in its order.
        const __m256d clamped = _mm256_min_pd(_mm256_set1_pd(255), _mm256_max_pd(_mm256_setzero_pd(), f));
        const __m128d low = _mm256_castpd256_pd128(clamped);
        return m_test.Decide(_mm_cvtsd_f64(low), _mm_cvtsd_f64(_mm_unpackhi_pd(low, low)),
            _mm_cvtsd_f64(_mm256_extractf128_pd(clamped, 1)));
    }

private:
    const StillGreenTest& m_test;
    __m256d m_working, m_key;
};

struct SearchInLanes {
    double operator()(const StillGreenTest& stillGreen, bool reddish, double leading, double green,
        bool otherAboveKey, double other) const
    {
        return SearchAlpha(
            StillGreenLanes(stillGreen), reddish, SearchFloor(leading, green, otherAboveKey, other));
    }
};

__attribute__((flatten)) KeyAlpha KeyAlphaOfRecords(double red, double green, double blue,
    const KeyMeasureRecord* const (&records)[3], const KeyColor& key, const KeyingSettings& settings)
{
    return KeyAlphaWith(red, green, blue, key, settings, SearchInLanes {}, RecordArithmetic {records});
}

void FillRecords(
    const double* values, int32_t count, int32_t stride, const KeyColor& key, KeyMeasureRecord* records)
{
    const double keys[3] = {key.keyRed, key.keyGreen, key.keyBlue};
    const double factors[3] = {kBoundFactor, 1, kBoundFactor};
    for (int c = 0; c < 3; ++c) {
        for (int32_t i = 0; i < count; ++i)
            _mm256_store_pd(records[c * stride + i].scaledKey, Record(values[i], keys[c], factors[c], key));
    }
}

constexpr KeyAlphaRecordKernel kRecordKernel {FillRecords, KeyAlphaOfRecords};

} // namespace

#pragma GCC pop_options

const KeyAlphaRecordKernel* KeyAlphaRecordsAvx2()
{
    return platform::BestCpuLevel() >= platform::CpuLevel::Avx2 ? &kRecordKernel : nullptr;
}
