#pragma once
// Renders the message text once, white and bold on the band colour, into a strip 5000
// columns wide, and keeps a plain copy of it for the overlay of every frame. Only as much of
// the text as the strip can show is laid out, so the cost is bounded whatever its length; the
// text width of a text wider than the strip is then that of the part laid out (still wider than
// the strip and the frame).
//
// The filter feeds messageText and messageColorIndex from m_messageText and
// m_messageColorIndex, messageDirty and showMessage from m_messageDirty and m_showMessage
// (both may be cleared here), width and height from the frame (W, H), and moves the result's
// members into the fields of the same name (m_pMessageStrip, m_messageStride, ...); the
// old strip copy is released by that move.
#include <cstdint>
#include <memory>

namespace filter {

inline constexpr wchar_t kMessageFontFamily[] = L"Arial";

struct RenderedMessage {
    // Top row first, kMessageStripWidth pixels of 3 bytes per row; null when it could not be made.
    std::unique_ptr<uint8_t[]> pMessageStrip;
    int32_t messageStride = 0;
    int32_t messageBandHeight = 0;
    int32_t messageTextWidth = 0;
    bool messageScrolling = false;
    int32_t messageScrollPos = 0;
    int32_t messageScrollStep = 1;
};

// Called on the streaming thread when messageDirty is set; clears it. An empty text clears
// showMessage: the band stays hidden until the next SetMessage. A font that cannot be made
// leaves the band filled without text.
RenderedMessage RenderMessageStrip(const wchar_t* messageText, int32_t messageColorIndex, bool& messageDirty,
    bool& showMessage, int32_t width, int32_t height);

} // namespace filter
