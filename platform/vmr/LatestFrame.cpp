#include "platform/vmr/LatestFrame.h"

#include <cstring>
#include <utility>

namespace vmr {

namespace {

// One row of B G R bytes as 0xFFRRGGBB pixels.
void ExpandRow(const uint8_t* bgr, uint32_t* out, int width)
{
    for (int x = 0; x < width; ++x, bgr += 3)
        out[x] = 0xFF000000u | uint32_t {bgr[2]} << 16 | uint32_t {bgr[1]} << 8 | bgr[0];
}

} // namespace

bool LatestFrame::Publish(const FrameLayout& layout, const uint8_t* bytes)
{
    std::lock_guard lock(m_mutex);
    m_waiting.width = layout.width;
    m_waiting.height = layout.height;
    m_waiting.pixels.resize(static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height));
    for (int y = 0; y < layout.height; ++y) {
        const uint8_t* row = bytes + static_cast<size_t>(layout.bottomUp ? layout.height - 1 - y : y) * layout.stride;
        uint32_t* out = m_waiting.pixels.data() + static_cast<size_t>(y) * layout.width;
        if (layout.bytesPerPixel == 4) {
            std::memcpy(out, row, static_cast<size_t>(layout.width) * 4);
            for (int x = 0; x < layout.width; ++x)
                out[x] |= 0xFF000000u;
        } else {
            ExpandRow(row, out, layout.width);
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
