// One frame through the keying filter: measurement gate, background preparation, message
// rendering, scroll steps, key-colour estimation, message overlay and keying, in that order.
#include "filter/CEZrgb24.h"
#include "platform/strmbase/CTransformInputPin.h"

HRESULT CEZrgb24::ProcessFrame(IMediaSample* sample)
{
    if (!sample)
        return E_POINTER;
    TakePendingSettings();

    BYTE* frame = nullptr;
    if (FAILED(sample->GetPointer(&frame)) || !frame || !m_input->IsConnected())
        return S_OK;
    const VIDEOINFOHEADER* info = VideoInfoOf(m_input->CurrentMediaType());
    if (!info)
        return S_OK;
    const int32_t width = info->bmiHeader.biWidth;
    const int32_t height = info->bmiHeader.biHeight;
    // Only bottom-up frames that the buffer holds whole are worked on; anything else passes.
    if (width <= 0 || height <= 0 || int64_t {width} * height * 3 > sample->GetSize())
        return S_OK;

    // While a measurement is armed, frames leave as they came and no counter advances.
    if (m_measurement.TakeFrame(frame, width, height))
        return S_OK;

    FollowFrameSize(width, height);
    if (!m_backgroundPrepared && !PrepareBackgroundStage(frame, width, height))
        return S_OK;
    if (m_messageDirty)
        RenderMessageStage(width, height);
    if (m_messageScrolling)
        ScrollMessageStage();
    if (m_backgroundScrollRange > 0)
        ScrollBackgroundStage(width);
    // The estimation sees the camera picture before the band is drawn over it.
    KeyColorStage(frame, width, height);
    OverlayMessageStage(frame, width, height);
    KeyingStage(frame, width, height);
    return S_OK;
}

void CEZrgb24::FollowFrameSize(int32_t width, int32_t height)
{
    // A frame of a new size gets a background and a strip of its own size before it is keyed.
    if (width == m_preparedWidth && height == m_preparedHeight)
        return;
    m_preparedWidth = width;
    m_preparedHeight = height;
    m_backgroundPrepared = false;
    m_messageDirty = true;
}
