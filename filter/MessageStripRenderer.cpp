#include "filter/MessageStripRenderer.h"

#include "filter/MessageBandColor.h"
#include "filter/MessageBandLayout.h"
#include "platform/gdiplus/Gdiplus.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>

namespace filter {

namespace {

Gdiplus::Color ToColor(BandColor c)
{
    return Gdiplus::Color(c.alpha, c.red, c.green, c.blue);
}

// A plain copy of the locked strip, rows packed at kMessageStripWidth x 3 bytes.
std::unique_ptr<uint8_t[]> CopyStrip(Gdiplus::Bitmap& strip, int32_t rows, int32_t& stride)
{
    if (rows <= 0)
        return nullptr;
    Gdiplus::BitmapData data;
    const Gdiplus::Rect whole(0, 0, kMessageStripWidth, rows);
    if (strip.LockBits(&whole, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat24bppRGB, &data)
        != Gdiplus::Ok)
        return nullptr;
    stride = kMessageStripWidth * 3;
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size_t(stride) * rows]);
    if (copy) {
        const auto* source = static_cast<const uint8_t*>(data.Scan0);
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(copy.get() + size_t(stride) * y, source + ptrdiff_t(data.Stride) * y, size_t(stride));
    }
    strip.UnlockBits(&data);
    return copy;
}

// The part of a text that is laid out and drawn, and the box MeasureString gave for it.
struct ShownText {
    INT length = 0;
    Gdiplus::RectF box;
};

// A text is laid out only as far as the strip can show it, so a message of any length costs
// about the same per rendering. A left-to-right prefix reaching two ems past the strip (or past
// the frame, which decides whether the text scrolls) draws every pixel the whole text draws:
// no glyph reaches back by more than an em. A right-to-left run cut there shows the part laid
// out, in its own order. A character the strip shows moves the pen by a column at
// least (marks aside), so no more characters than the strip has columns are ever laid out.
// Prefixes double in length, which keeps the measuring within twice the work of the shown part.
ShownText MeasureShownText(const Gdiplus::Graphics& graphics, const wchar_t* text, const Gdiplus::Font& font,
    float emSize, int32_t width)
{
    const auto available = INT(wcsnlen(text, size_t(kMessageStripWidth)));
    const double reach = double(std::max(kMessageStripWidth, width)) + 2.0 * emSize;
    ShownText shown;
    shown.length = std::min<INT>(available, 64);
    for (;;) {
        graphics.MeasureString(text, shown.length, &font, Gdiplus::PointF(0, 0), &shown.box);
        if (shown.length == available || shown.box.Width >= reach)
            return shown;
        shown.length = std::min(available, shown.length * 2);
    }
}

} // namespace

RenderedMessage RenderMessageStrip(
    const wchar_t* messageText, int32_t messageColorIndex, int32_t width, int32_t height)
{
    const wchar_t* text = messageText ? messageText : L"";
    const MessageBandSize size = MeasureMessageBand(width, height);
    RenderedMessage out;
    out.messageBandHeight = size.messageBandHeight;
    out.messageScrollStep = size.messageScrollStep;

    // Every drawing object lives only for this rendering.
    Gdiplus::Bitmap strip(kMessageStripWidth, size.stripHeight, Gdiplus::PixelFormat24bppRGB);
    Gdiplus::Graphics graphics(&strip);
    const Gdiplus::FontFamily family(kMessageFontFamily);
    const Gdiplus::Font font(&family, size.emSize, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    const Gdiplus::StringFormat format(0, LANG_NEUTRAL);
    const Gdiplus::SolidBrush bandBrush(ToColor(MessageBandColor(messageColorIndex)));
    const Gdiplus::SolidBrush textBrush(ToColor(kMessageTextColor));

    const ShownText shown = MeasureShownText(graphics, text, font, size.emSize, width);
    graphics.FillRectangle(&bandBrush, 0, 0, kMessageStripWidth, size.messageBandHeight);

    out.emptyText = shown.length == 0;

    const MessagePlacement placement = PlaceMessageText(shown.box.Width, width);
    out.messageTextWidth = placement.messageTextWidth;
    out.messageScrolling = placement.messageScrolling;
    out.messageScrollPos = placement.messageScrollPos;
    // Whatever falls beyond the strip's right edge is cut.
    graphics.DrawString(text, shown.length, &font, Gdiplus::PointF(Gdiplus::REAL(out.messageScrollPos), 0),
        &format, &textBrush);

    out.pMessageStrip = CopyStrip(strip, size.stripHeight, out.messageStride);
    return out;
}

} // namespace filter
