// The message stages of a frame: rendering the strip after SetMessage or a new frame size,
// the scroll step and the band overlay.
#include "filter/CEZrgb24.h"
#include "filter/MessageBandLayout.h"
#include "filter/MessageOverlay.h"
#include "filter/MessageStripRenderer.h"

void CEZrgb24::RenderMessageStage(int32_t width, int32_t height)
{
    filter::RenderedMessage rendered = filter::RenderMessageStrip(
        m_message.messageText.c_str(), m_message.messageColorIndex, width, height);
    m_messageDirty = false;
    // An empty text keeps the band hidden until the next SetMessage.
    if (rendered.emptyText)
        m_message.showMessage = false;
    m_pMessageStrip = std::move(rendered.pMessageStrip);
    m_messageStride = rendered.messageStride;
    m_messageBandHeight = rendered.messageBandHeight;
    m_messageTextWidth = rendered.messageTextWidth;
    m_messageScrolling = rendered.messageScrolling;
    m_messageScrollPos = rendered.messageScrollPos;
    m_messageScrollStep = rendered.messageScrollStep;
}

void CEZrgb24::ScrollMessageStage()
{
    m_messageScrollPos
        = filter::StepMessageScroll(m_messageScrollPos, m_messageScrollStep, m_messageTextWidth);
}

void CEZrgb24::OverlayMessageStage(uint8_t* frame, int32_t width, int32_t height)
{
    // A hidden band keeps no rows, so the keying starts at the bottom row.
    m_messageBandHeight
        = filter::OverlayMessageBand(frame, width, height, m_pMessageStrip.get(), m_messageStride,
            m_messageBandHeight, m_messageTextWidth, m_messageScrollPos, m_messageScrolling, m_message);
}
