#include "filter/KeyAlphaAvx2.h"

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

// The bounds and distances with the twelve divisions in three vectors: lanes 0 to 2 of vector c
// divide key channel c scaled by each channel's distance, lane 3 the bound of channel c.
struct Avx2Arithmetic {
    static ColourMeasures Measures(const Rgb& c, const KeyColor& key)
    {
        const __m256d channels = _mm256_setr_pd(c.red, c.green, c.blue, 0);
        const __m256d keys = _mm256_setr_pd(key.keyRed, key.keyGreen, key.keyBlue, 1);
        // ScaledBound per channel, the green's with factor 1 (which changes no value).
        const __m256d factors = _mm256_setr_pd(kBoundFactor, 1, kBoundFactor, 1);
        const __m256d scaledKeys = _mm256_mul_pd(keys, factors);
        const __m256d below = _mm256_cmp_pd(channels, scaledKeys, _CMP_LT_OQ);
        const __m256d boundNumerators = _mm256_blendv_pd(_mm256_sub_pd(channels, scaledKeys), channels, below);
        const __m256d boundDenominators
            = _mm256_blendv_pd(_mm256_sub_pd(_mm256_set1_pd(255), scaledKeys), keys, below);

        const auto quotients = [&](double keyChannel, auto lane) {
            const __m256d numerators = _mm256_blend_pd(_mm256_mul_pd(_mm256_set1_pd(keyChannel), channels),
                _mm256_permute4x64_pd(boundNumerators, lane), 0b1000);
            const __m256d denominators = _mm256_blend_pd(keys, _mm256_permute4x64_pd(boundDenominators, lane), 0b1000);
            return _mm256_div_pd(numerators, denominators);
        };
        const __m256d toRed = quotients(key.keyRed, std::integral_constant<int, 0x00> {});
        const __m256d toGreen = quotients(key.keyGreen, std::integral_constant<int, 0x55> {});
        const __m256d toBlue = quotients(key.keyBlue, std::integral_constant<int, 0xaa> {});

        const __m256d dr = _mm256_sub_pd(_mm256_set1_pd(c.red), toRed);
        const __m256d dg = _mm256_sub_pd(_mm256_set1_pd(c.green), toGreen);
        const __m256d db = _mm256_sub_pd(_mm256_set1_pd(c.blue), toBlue);
        const double colourfulness2 = (c.red - c.green) * (c.red - c.green) + (c.green - c.blue) * (c.green - c.blue);
        const __m256d sums = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dr, dr), _mm256_mul_pd(dg, dg)), _mm256_mul_pd(db, db));
        const __m256d roots = _mm256_sqrt_pd(_mm256_blend_pd(sums, _mm256_set1_pd(colourfulness2), 0b1000));

        // dR * keyRed / keyGreen and dB * keyBlue / keyGreen in one division.
        const __m128d low = _mm256_castpd256_pd128(roots), high = _mm256_extractf128_pd(roots, 1);
        const __m128d weighted = _mm_div_pd(_mm_mul_pd(_mm_unpacklo_pd(low, high), _mm_setr_pd(key.keyRed, key.keyBlue)),
            _mm_set1_pd(key.keyGreen));
        const double dG = _mm_cvtsd_f64(_mm_unpackhi_pd(low, low));
        const double D = dG + _mm_cvtsd_f64(weighted) + _mm_cvtsd_f64(_mm_unpackhi_pd(weighted, weighted));

        const int belowBits = _mm256_movemask_pd(below);
        const auto bound = [&](__m256d q, int channel, double factor) {
            const double quotient = Lane(q, 3);
            return (belowBits >> channel & 1) != 0 ? 1 - quotient * factor : quotient;
        };
        return {bound(toRed, 0, kBoundFactor), bound(toGreen, 1, 1), bound(toBlue, 2, kBoundFactor), D, Lane(roots, 3)};
    }

    static Rgb Unmix(const Rgb& working, double alpha, const KeyColor& key)
    {
        const __m256d w = _mm256_setr_pd(working.red, working.green, working.blue, 0);
        const __m256d k = _mm256_setr_pd(key.keyRed, key.keyGreen, key.keyBlue, 0);
        const __m256d out = _mm256_max_pd(_mm256_setzero_pd(),
            _mm256_div_pd(_mm256_sub_pd(w, _mm256_mul_pd(_mm256_set1_pd(1 - alpha), k)), _mm256_set1_pd(alpha)));
        return {Lane(out, 0), Lane(out, 1), Lane(out, 2)};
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
            : _mm256_div_pd(_mm256_sub_pd(m_working, _mm256_mul_pd(m_key, _mm256_set1_pd(1 - a))), _mm256_set1_pd(a));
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
        return SearchAlpha(StillGreenLanes(stillGreen), reddish, SearchFloor(leading, green, otherAboveKey, other));
    }
};

__attribute__((flatten)) KeyAlpha KeyAlphaOnAvx2(
    double red, double green, double blue, const KeyColor& key, const KeyingSettings& settings)
{
    return KeyAlphaWith<SearchInLanes, Avx2Arithmetic>(red, green, blue, key, settings, {});
}

} // namespace

#pragma GCC pop_options

KeyAlphaFunction KeyAlphaAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? KeyAlphaOnAvx2 : nullptr;
}
