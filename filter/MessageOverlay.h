#pragma once
// Copies the band rows of the rendered message strip into the bottom rows of a frame,
// centred or scrolling, mirrored or not. The band replaces the frame's pixels; nothing is
// blended.
//
// The filter feeds: frame, width, height from the output sample (bottom-up RGB24);
// pMessageStrip and messageStride from m_pMessageStrip and m_messageStride (top row first,
// kMessageStripWidth columns); messageBandHeight from m_messageBandHeight (set to 0 here
// while the message is hidden); messageTextWidth, messageScrollPos, messageScrolling from
// the fields of the same name; showMessage, mirrorMessage, messageColorIndex from the
// settings of SetMessage.
#include <cstdint>

namespace filter {

struct MessageOverlaySettings {
    bool showMessage = false;
    bool mirrorMessage = false;
    int32_t messageColorIndex = 0;
};

// Called on the streaming thread once per frame. While scrolling, band column x shows strip
// column (messageScrollPos + x) mod messageTextWidth, so the text repeats with the period of
// its measured width. Only the strip's own columns are read: band columns whose source lies
// beyond them (a frame wider than the strip while centred, a text measured wider than it) show
// the plain band colour. Without a strip nothing is copied.
void OverlayMessageBand(uint8_t* frame, int32_t width, int32_t height, const uint8_t* pMessageStrip,
    int32_t messageStride, int32_t& messageBandHeight, int32_t messageTextWidth, int32_t messageScrollPos,
    bool messageScrolling, const MessageOverlaySettings& settings);

} // namespace filter
