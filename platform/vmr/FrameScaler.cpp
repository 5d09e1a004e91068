#include "platform/vmr/FrameScaler.h"

#include <bit>
#include <cstring>

namespace vmr {

// A pixel's bytes blue, green, red read as one word are 0x..RRGGBB.
static_assert(std::endian::native == std::endian::little);

void FrameScaler::Scale(
    const FrameLayout& layout, const uint8_t* bytes, uint32_t* target, int width, int height, size_t targetStride)
{
    const int pixelBytes = layout.bytesPerPixel;
    if (m_columnsFrom != layout.width || m_columnsTo != width || m_columnsPixelBytes != pixelBytes) {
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
        m_columnsFrom = layout.width;
        m_columnsTo = width;
        m_columnsPixelBytes = pixelBytes;
    }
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
