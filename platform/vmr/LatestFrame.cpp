#include "platform/vmr/LatestFrame.h"

#include <utility>

namespace vmr {

bool LatestFrame::Publish(HeldFrame frame)
{
    bool wasEmpty = false;
    {
        std::lock_guard lock(m_mutex);
        wasEmpty = m_waiting.bytes == nullptr;
        std::swap(m_waiting, frame);
    }
    // The replaced frame goes outside the lock: dropping it may hand a sample back upstream.
    frame = {};
    return wasEmpty;
}

bool LatestFrame::Take(HeldFrame& frame)
{
    HeldFrame taken;
    {
        std::lock_guard lock(m_mutex);
        if (!m_waiting.bytes)
            return false;
        std::swap(taken, m_waiting);
    }
    frame = std::move(taken);
    return true;
}

} // namespace vmr
