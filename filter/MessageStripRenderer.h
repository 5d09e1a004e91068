#pragma once
// Renders the message text once, white and bold on the band colour, into a strip 5000
// columns wide, and keeps a plain copy of it for the overlay of every frame. Only as much of
// the text as the strip can show is laid out, so the cost is bounded whatever its length; the
// text width of a text wider than the strip is then that of the part laid out (still wider than
// the strip and the frame).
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
    // The text was empty: the band is to stay hidden until the next SetMessage.
    bool emptyText = false;
};

// Called on the streaming thread after SetMessage or a new frame size. messageText: the text
// to show (null reads as empty); messageColorIndex: the band colour (MessageBandColor);
// width, height: the frame's size in pixels, which sets the band's and the font's size. A
// font that cannot be made leaves the band filled without text.
RenderedMessage RenderMessageStrip(
    const wchar_t* messageText, int32_t messageColorIndex, int32_t width, int32_t height);

} // namespace filter
