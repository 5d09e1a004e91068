#include "platform/vmr/LatestFrame.h"

#include <utility>

namespace vmr {

bool LatestFrame::Publish(const FrameLayout& layout, const uint8_t* bytes, size_t size)
{
    std::lock_guard lock(m_mutex);
    m_waiting.layout = layout;
    m_waiting.bytes.assign(bytes, bytes + size);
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
