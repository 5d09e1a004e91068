#include "platform/vmr/LatestFrame.h"

#include <bit>
#include <cstring>
#include <utility>

namespace vmr {

// A pixel's bytes blue, green, red read as one word are 0x..RRGGBB.
static_assert(std::endian::native == std::endian::little);

void LatestFrame::SetTargetSize(int width, int height)
{
    std::lock_guard lock(m_mutex);
    m_targetWidth = width > 0 && height > 0 ? width : 0;
    m_targetHeight = width > 0 && height > 0 ? height : 0;
}

bool LatestFrame::Publish(const FrameLayout& layout, const uint8_t* bytes)
{
    std::lock_guard lock(m_mutex);
    const int width = m_targetWidth ? m_targetWidth : layout.width;
    const int height = m_targetHeight ? m_targetHeight : layout.height;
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
    m_waiting.width = width;
    m_waiting.height = height;
    m_waiting.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    const size_t* columns = m_columns.data();
    int previousRow = -1;
    for (int y = 0; y < height; ++y) {
        const int sourceRow = static_cast<int>(static_cast<int64_t>(y) * layout.height / height);
        uint32_t* out = m_waiting.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        if (sourceRow == previousRow) {
            // Enlarged: this row shows the same source row as the one above it.
            std::memcpy(out, out - width, static_cast<size_t>(width) * sizeof(uint32_t));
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
    return !std::exchange(m_full, true);
}

bool LatestFrame::Take(VideoFrame& frame)
{
    std::lock_guard lock(m_mutex);
    if (!m_full)
        return false;
    std::swap(frame, m_waiting);
    m_full = false;
    return true;
}

} // namespace vmr
