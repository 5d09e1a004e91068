// The frame scaler's vector passes (AVX-512 BW and VBMI). Pixels are blended as bytes with
// vpmaddubsw, which takes one operand unsigned and one signed: the vertical pass multiplies
// the pixels by signed weights (never 128 there: a row with fraction 0 is not blended), the
// horizontal one the unsigned weights by pixels less 128, which it adds back at the end. Both
// round with vpmulhrsw by 256: (sum + 64) >> 7, as the plain blend does.
#include "platform/vmr/BilinearKernels.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#define TW_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#endif

namespace vmr {

namespace {

// The first `left` of 64 bytes, or all of them.
uint64_t Readable(size_t left)
{
    return left >= 64 ? ~uint64_t {0} : (uint64_t {1} << left) - 1;
}

} // namespace

void PrepareVectorColumns(
    const std::vector<BilinearTap>& columns, size_t rowBytes, FrameScaler::VectorColumns& prepared)
{
    prepared.groups.clear();
    for (size_t start = 0; start < columns.size(); start += 16) {
        const size_t count = std::min<size_t>(16, columns.size() - start);
        VectorColumnGroup group {};
        group.window = columns[start].first;
        // Columns only move right: the group reads from its first pixel's a to its last one's b.
        const int32_t reach = columns[start + count - 1].second + 3 - group.window;
        group.count = reach <= 128 ? static_cast<int32_t>(count) : 0;
        group.wide = reach > 64;
        const size_t left = rowBytes - static_cast<size_t>(group.window);
        group.readable[0] = Readable(left);
        group.readable[1] = left > 64 ? Readable(left - 64) : 0;
        for (size_t i = 0; group.count && i < count; ++i) {
            const BilinearTap& tap = columns[start + i];
            std::array<uint8_t, 64>& permute = group.permute[(i / 2) % 2];
            std::array<uint8_t, 64>& weights = group.weights[(i / 2) % 2];
            const size_t at = 8 * (2 * (i / 4) + i % 2);
            for (size_t channel = 0; channel < 3; ++channel) {
                permute[at + 2 * channel]
                    = static_cast<uint8_t>(tap.first - group.window + static_cast<int32_t>(channel));
                permute[at + 2 * channel + 1]
                    = static_cast<uint8_t>(tap.second - group.window + static_cast<int32_t>(channel));
                weights[at + 2 * channel] = static_cast<uint8_t>(128 - tap.fraction);
                weights[at + 2 * channel + 1] = static_cast<uint8_t>(tap.fraction);
            }
        }
        prepared.groups.push_back(group);
    }
}

#if defined(__x86_64__)

TW_VBMI void BlendRowsVector(
    const uint8_t* first, const uint8_t* second, int32_t fraction, size_t bytes, uint8_t* out)
{
    const __m512i weights = _mm512_set1_epi16(static_cast<int16_t>(fraction << 8 | (128 - fraction)));
    const __m512i round = _mm512_set1_epi16(256);
    for (size_t i = 0; i < bytes; i += 64) {
        const __mmask64 readable = Readable(bytes - i);
        const __m512i a = _mm512_maskz_loadu_epi8(readable, first + i);
        const __m512i b = _mm512_maskz_loadu_epi8(readable, second + i);
        const __m512i low
            = _mm512_mulhrs_epi16(_mm512_maddubs_epi16(_mm512_unpacklo_epi8(a, b), weights), round);
        const __m512i high
            = _mm512_mulhrs_epi16(_mm512_maddubs_epi16(_mm512_unpackhi_epi8(a, b), weights), round);
        _mm512_storeu_si512(out + i, _mm512_packus_epi16(low, high));
    }
}

TW_VBMI void FilterRowVector(const uint8_t* row, const FrameScaler::VectorColumns& prepared,
    const std::vector<BilinearTap>& columns, uint32_t* out)
{
    const __m512i bias = _mm512_set1_epi8(static_cast<char>(0x80));
    const __m512i alpha = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    const __m512i round = _mm512_set1_epi16(256);
    size_t x = 0;
    for (const VectorColumnGroup& group : prepared.groups) {
        if (group.count == 0) {
            const size_t end = std::min(x + 16, columns.size());
            FilterPixels(row, columns, x, end, out);
            x = end;
            continue;
        }
        const uint8_t* window = row + group.window;
        const __m512i low = _mm512_xor_si512(_mm512_maskz_loadu_epi8(group.readable[0], window), bias);
        const __m512i high = group.wide
            ? _mm512_xor_si512(_mm512_maskz_loadu_epi8(group.readable[1], window + 64), bias)
            : low;
        __m512i halves[2];
        for (size_t half = 0; half < 2; ++half) {
            const __m512i index = _mm512_loadu_si512(group.permute[half].data());
            const __m512i pairs = group.wide ? _mm512_permutex2var_epi8(low, index, high)
                                             : _mm512_maskz_permutexvar_epi8(~__mmask64 {0}, index, low);
            const __m512i sums = _mm512_maddubs_epi16(_mm512_loadu_si512(group.weights[half].data()), pairs);
            halves[half] = _mm512_mulhrs_epi16(sums, round);
        }
        // Each byte is its value less 128: flipping the top bit adds 128 back; alpha is set.
        const __m512i pixels
            = _mm512_ternarylogic_epi32(_mm512_packs_epi16(halves[0], halves[1]), bias, alpha, 0xBE);
        // A whole group as one plain store: masked stores are slow on some processors.
        if (group.count == 16)
            _mm512_storeu_si512(out + x, pixels);
        else
            _mm512_mask_storeu_epi32(out + x, static_cast<__mmask16>((1u << group.count) - 1), pixels);
        x += static_cast<size_t>(group.count);
    }
}

#endif

} // namespace vmr
