// The frame scaler's AVX2 passes, for processors without the AVX-512 ones: the same
// arithmetic as BilinearVector.cpp in 32-byte vectors. vpshufb permutes within 16-byte lanes
// only, so the horizontal pass loads each pair of target pixels' bytes into a lane of its own.
#include "platform/vmr/BilinearKernels.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#define TW_AVX2 __attribute__((target("avx2")))
#endif

namespace vmr {

void PrepareAvx2Columns(const std::vector<BilinearTap>& columns, FrameScaler::Avx2Columns& prepared)
{
    prepared.pairs.clear();
    prepared.groupFits.clear();
    for (size_t start = 0; start < columns.size(); start += 2) {
        const size_t count = std::min<size_t>(2, columns.size() - start);
        Avx2ColumnPair pair {};
        pair.window = columns[start].first;
        pair.fits = columns[start + count - 1].second + 3 - pair.window <= 16;
        for (size_t i = 0; pair.fits && i < count; ++i) {
            const BilinearTap& tap = columns[start + i];
            for (size_t channel = 0; channel < 3; ++channel) {
                const size_t at = 8 * i + 2 * channel;
                pair.shuffle[at]
                    = static_cast<uint8_t>(tap.first - pair.window + static_cast<int32_t>(channel));
                pair.shuffle[at + 1]
                    = static_cast<uint8_t>(tap.second - pair.window + static_cast<int32_t>(channel));
                pair.weights[at] = static_cast<uint8_t>(128 - tap.fraction);
                pair.weights[at + 1] = static_cast<uint8_t>(tap.fraction);
            }
        }
        prepared.pairs.push_back(pair);
    }
    // Groups of 8 target pixels (4 pairs): whole, and every pair within its 16 bytes.
    for (size_t group = 0; group * 8 < columns.size(); ++group) {
        bool fits = group * 8 + 8 <= columns.size();
        for (size_t pair = 4 * group; fits && pair < 4 * group + 4; ++pair)
            fits = prepared.pairs[pair].fits;
        prepared.groupFits.push_back(fits);
    }
}

#if defined(__x86_64__)

TW_AVX2 void BlendRowsAvx2(
    const uint8_t* first, const uint8_t* second, int32_t fraction, size_t bytes, uint8_t* out)
{
    const __m256i weights = _mm256_set1_epi16(static_cast<int16_t>(fraction << 8 | (128 - fraction)));
    const __m256i round = _mm256_set1_epi16(256);
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second + i));
        const __m256i low
            = _mm256_mulhrs_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), weights), round);
        const __m256i high
            = _mm256_mulhrs_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), weights), round);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
    }
    BlendRowsPlain(first + i, second + i, fraction, bytes - i, out + i);
}

namespace {

// Two pairs' 16 bytes, each from its own window, filtered into 4 words per pixel, less 128.
TW_AVX2 inline __m256i FilterPairs(
    const uint8_t* row, const Avx2ColumnPair& low, const Avx2ColumnPair& high, __m256i bias)
{
    const __m256i source
        = _mm256_xor_si256(_mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(row + high.window),
                               reinterpret_cast<const __m128i*>(row + low.window)),
            bias);
    const __m256i shuffle = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(high.shuffle.data()),
        reinterpret_cast<const __m128i*>(low.shuffle.data()));
    const __m256i weights = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(high.weights.data()),
        reinterpret_cast<const __m128i*>(low.weights.data()));
    return _mm256_mulhrs_epi16(
        _mm256_maddubs_epi16(weights, _mm256_shuffle_epi8(source, shuffle)), _mm256_set1_epi16(256));
}

} // namespace

TW_AVX2 void FilterRowAvx2(const uint8_t* row, const FrameScaler::Avx2Columns& prepared,
    const std::vector<BilinearTap>& columns, uint32_t* out)
{
    const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (size_t group = 0; group < prepared.groupFits.size(); ++group) {
        const size_t x = group * 8;
        if (!prepared.groupFits[group]) {
            FilterPixels(row, columns, x, std::min(x + 8, columns.size()), out);
            continue;
        }
        // Lanes: pixels 0-1 and 4-5 in the one, 2-3 and 6-7 in the other, so packing the two
        // puts all 8 in order.
        const Avx2ColumnPair* pairs = &prepared.pairs[4 * group];
        const __m256i packed = _mm256_packs_epi16(
            FilterPairs(row, pairs[0], pairs[2], bias), FilterPairs(row, pairs[1], pairs[3], bias));
        const __m256i pixels = _mm256_or_si256(_mm256_xor_si256(packed, bias), alpha);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), pixels);
    }
}

#endif

} // namespace vmr
