// The renderer's side of frames written straight into the channel: setting a buffer aside for
// the next frame and taking it back when the frame was not published from it.
#include "kit/PellixRenderer.h"

namespace kit {

bool PellixRenderer::PublishableAsItIs(LONG width, LONG height) const
{
    return width == m_outputWidth && height == m_outputHeight && !m_layout.mirror && !m_layout.upsideDown;
}

std::shared_ptr<const void> PellixRenderer::ReserveFrame(LONG width, LONG height, BYTE** bytes, LONG* size)
{
    std::lock_guard lock(m_lock);
    if (m_reservation.bytes || !PublishableAsItIs(width, height) || !m_channel
        || !m_channel->Reserve(static_cast<uint32_t>(width), static_cast<uint32_t>(height), m_reservation))
        return nullptr;
    const uint64_t id = ++m_reservationId;
    *bytes = m_reservation.bytes;
    *size = static_cast<LONG>(FrameBytes(m_reservation.width, m_reservation.height));
    // While the sample points into the buffer, the renderer stays and so does the segment's
    // mapping, even once the channel has moved to a new segment.
    GetOwner()->AddRef();
    return std::shared_ptr<const void>(m_reservation.bytes, [this, id, frames = m_reservation.frames](const void*) {
        GiveBack(id);
        GetOwner()->Release();
    });
}

void PellixRenderer::GiveBack(uint64_t id)
{
    std::lock_guard lock(m_lock);
    if (id != m_reservationId || !m_reservation.bytes)
        return;
    if (m_channel)
        m_channel->Unreserve(m_reservation);
    m_reservation = {};
}

} // namespace kit
