#include "platform/vmr/FrameScaler.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define TW_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#endif

namespace vmr {

// A pixel's bytes blue, green, red read as one word are 0x..RRGGBB.
static_assert(std::endian::native == std::endian::little);

namespace {

#if defined(__x86_64__)
bool HasPermutes()
{
    static const bool has = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
    return has;
}

// One row by runs: the load is masked at the row's end, so nothing past it is read.
template <class Run>
TW_VBMI void ScaleRowByRuns(const uint8_t* row, size_t rowBytes, const std::vector<Run>& runs, uint32_t* out)
{
    const __m512i colour = _mm512_set1_epi32(0x00FFFFFF);
    const __m512i alpha = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    for (const Run& run : runs) {
        const size_t left = rowBytes - static_cast<size_t>(run.first);
        const __mmask64 readable = left >= 64 ? ~__mmask64 {0} : (__mmask64 {1} << left) - 1;
        const __m512i source = _mm512_maskz_loadu_epi8(readable, row + run.first);
        const __m512i pixels
            = _mm512_maskz_permutexvar_epi8(~__mmask64 {0}, _mm512_loadu_si512(run.permute.data()), source);
        const __m512i words = _mm512_ternarylogic_epi32(pixels, colour, alpha, 0xEA); // (a & b) | c
        _mm512_mask_storeu_epi32(out, static_cast<__mmask16>((1u << run.count) - 1), words);
        out += run.count;
    }
}
#else
bool HasPermutes()
{
    return false;
}
#endif

} // namespace

FrameScaler::FrameScaler(Kernel kernel)
    : m_permutes(kernel == Kernel::Best && HasPermutes())
{
}

void FrameScaler::Prepare(const FrameLayout& layout, int width)
{
    const int pixelBytes = layout.bytesPerPixel;
    if (m_columnsFrom == layout.width && m_columnsTo == width && m_columnsPixelBytes == pixelBytes)
        return;
    m_columns.resize(static_cast<size_t>(width));
    m_wordColumns = 0;
    const size_t rowBytes = static_cast<size_t>(layout.width) * static_cast<size_t>(pixelBytes);
    for (int x = 0; x < width; ++x) {
        const size_t column
            = static_cast<size_t>(static_cast<int64_t>(x) * layout.width / width) * static_cast<size_t>(pixelBytes);
        m_columns[static_cast<size_t>(x)] = column;
        if (column + 4 <= rowBytes)
            m_wordColumns = x + 1;
    }
    m_runs.clear();
    for (int x = 0; m_permutes && x < width;) {
        ColumnRun run {static_cast<int32_t>(m_columns[static_cast<size_t>(x)]), 0, {}};
        while (x < width && run.count < 16 && m_columns[static_cast<size_t>(x)] + 3 <= static_cast<size_t>(run.first) + 64) {
            const auto at = static_cast<uint8_t>(m_columns[static_cast<size_t>(x)] - static_cast<size_t>(run.first));
            for (int byte = 0; byte < 4; ++byte)
                run.permute[static_cast<size_t>(4 * run.count + byte)] = static_cast<uint8_t>(at + (byte < 3 ? byte : 0));
            ++run.count;
            ++x;
        }
        m_runs.push_back(run);
    }
    m_columnsFrom = layout.width;
    m_columnsTo = width;
    m_columnsPixelBytes = pixelBytes;
}

void FrameScaler::Scale(
    const FrameLayout& layout, const uint8_t* bytes, uint32_t* target, int width, int height, size_t targetStride)
{
    Prepare(layout, width);
    const size_t* columns = m_columns.data();
    auto* targetBytes = reinterpret_cast<uint8_t*>(target);
    int previousRow = -1;
    for (int y = 0; y < height; ++y) {
        const int sourceRow = static_cast<int>(static_cast<int64_t>(y) * layout.height / height);
        auto* out = reinterpret_cast<uint32_t*>(targetBytes + static_cast<size_t>(y) * targetStride);
        if (sourceRow == previousRow) {
            // Enlarged: this row shows the same source row as the one above it.
            std::memcpy(out, targetBytes + static_cast<size_t>(y - 1) * targetStride,
                static_cast<size_t>(width) * sizeof(uint32_t));
            continue;
        }
        previousRow = sourceRow;
        const uint8_t* row
            = bytes + static_cast<size_t>(layout.bottomUp ? layout.height - 1 - sourceRow : sourceRow) * layout.stride;
#if defined(__x86_64__)
        if (!m_runs.empty()) {
            ScaleRowByRuns(row, static_cast<size_t>(layout.width) * static_cast<size_t>(layout.bytesPerPixel), m_runs, out);
            continue;
        }
#endif
        // Each pixel as one 4-byte load (blue, green, red in its low three bytes) while that stays
        // within the row; the columns near its end byte by byte.
        int x = 0;
        for (; x < m_wordColumns; ++x) {
            uint32_t word;
            std::memcpy(&word, row + columns[x], sizeof word);
            out[x] = 0xFF000000u | (word & 0x00FFFFFFu);
        }
        for (; x < width; ++x) {
            const uint8_t* pixel = row + columns[x];
            out[x] = 0xFF000000u | uint32_t {pixel[2]} << 16 | uint32_t {pixel[1]} << 8 | pixel[0];
        }
    }
}

} // namespace vmr
