/*
 * Draws into a 24-bit Bitmap's pixel buffer, three bytes per pixel in blue, green, red order.
 * Rectangle fills clamp the area to the bitmap and blend the brush colour over each pixel. Text is
 * converted to UTF-32 and laid out into a run of placed glyphs, and the grey coverage or colour
 * samples of each glyph are blended in. MeasureString and DrawString build the same run from the
 * same text. A failing call records its status for GetLastStatus through Fail.
 */
#include "platform/gdiplus/Graphics.h"

#include "platform/com/Text.h"
#include "platform/gdiplus/FontSet.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace Gdiplus {

namespace {

// Blends one colour byte over another with an alpha of 0 to 255.
BYTE Blend(BYTE under, BYTE over, unsigned alpha)
{
    // Adding 127 rounds to the nearest value: under 0, over 255 and alpha 128 give (32640 + 127) /
    // 255 = 128.
    return BYTE((unsigned(under) * (255 - alpha) + unsigned(over) * alpha + 127) / 255);
}

// Lays one premultiplied colour sample with an alpha of 0 to 255 over a colour byte, the whole
// at an opacity of 0 to 255.
BYTE BlendPremultiplied(BYTE under, BYTE over, unsigned alpha, unsigned opacity)
{
    // The sample already carries its alpha, so only the opacity scales it, while the byte below
    // keeps 1 - alpha × opacity / 65025 of itself, all in 65025ths. Example: over 200 with alpha
    // and opacity 255 gives (51000 × 255 + 32512) / 65025 = 200.
    const unsigned top = unsigned(over) * opacity;
    const unsigned bottom = unsigned(under) * (255 * 255 - alpha * opacity);
    return BYTE(std::min(255u, (top * 255 + bottom + 255 * 255 / 2) / (255 * 255)));
}

std::u32string TextOf(const WCHAR* string, INT length)
{
    // A negative length means the text ends at its first zero character.
    if (length < 0)
        length = INT(std::char_traits<WCHAR>::length(string));
    // A surrogate pair (text that came through UTF-16) is joined; a lone surrogate or a value
    // that is no character shows as the replacement character.
    std::u32string text;
    text.reserve(size_t(length));
    for (INT i = 0; i < length; ++i) {
        const auto c = char32_t(string[i]);
        const auto next = i + 1 < length ? char32_t(string[i + 1]) : char32_t(0);
        if (c >= 0xD800 && c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            // Example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            text += char32_t(0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00));
            ++i;
        } else {
            text += platform::IsUnicodeScalar(c) ? c : platform::kReplacementCharacter;
        }
    }
    return text;
}

int RoundToPixel(REAL value)
{
    // Halves round up (2.5 to 3, -1.5 to -1); the clamp keeps the conversion to int in range for
    // very large or infinite sums.
    const double rounded = std::floor(double(value) + 0.5);
    return int(std::clamp(rounded, -1e9, 1e9));
}

} // namespace

Graphics::Graphics(Bitmap* image)
    : m_image(image)
{
    // Otherwise the status stays Ok. The bitmap is borrowed, never owned.
    if (m_image == nullptr || !m_image->m_pixels)
        m_lastStatus = InvalidParameter;
}

Graphics* Graphics::FromImage(Bitmap* image)
{
    // The nothrow form returns null instead of throwing when allocation fails.
    return new (std::nothrow) Graphics(image);
}

Status Graphics::Fail(Status status) const
{
    m_lastStatus = status;
    return status;
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height)
{
    if (m_image == nullptr || !m_image->m_pixels || brush == nullptr || width < 0 || height < 0)
        return Fail(InvalidParameter);
    if (m_image->m_locked)
        return Fail(WrongState);
    const Color color = brush->FillColor();
    const unsigned alpha = color.GetA();
    // Clamped in 64 bits, so x + width cannot overflow. A rectangle wholly off the bitmap gives
    // right <= left or bottom <= top, and no pixel is touched.
    const int left = int(std::clamp<int64_t>(x, 0, m_image->m_width));
    const int right = int(std::clamp<int64_t>(int64_t(x) + width, 0, m_image->m_width));
    const int top = int(std::clamp<int64_t>(y, 0, m_image->m_height));
    const int bottom = int(std::clamp<int64_t>(int64_t(y) + height, 0, m_image->m_height));
    for (int row = top; row < bottom; ++row) {
        // Each row starts stride bytes after the previous one; byte 0 of a pixel is blue.
        BYTE* pixel = m_image->m_pixels.get() + size_t(row) * size_t(m_image->m_stride) + size_t(left) * 3;
        for (int column = left; column < right; ++column, pixel += 3) {
            pixel[0] = Blend(pixel[0], color.GetB(), alpha);
            pixel[1] = Blend(pixel[1], color.GetG(), alpha);
            pixel[2] = Blend(pixel[2], color.GetR(), alpha);
        }
    }
    return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, const Rect& rect)
{
    return FillRectangle(brush, rect.X, rect.Y, rect.Width, rect.Height);
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height)
{
    // !(width >= 0) also rejects NaN.
    if (!std::isfinite(x) || !std::isfinite(y) || !(width >= 0) || !(height >= 0))
        return Fail(InvalidParameter);
    const int left = RoundToPixel(x);
    const int top = RoundToPixel(y);
    // Each edge is rounded on its own, so rectangles that share an edge meet without gap or
    // overlap: x 0.4 and width 1.2 give left 0 and right 2, a width of 2.
    return FillRectangle(brush, left, top, RoundToPixel(x + width) - left, RoundToPixel(y + height) - top);
}

Status Graphics::FillRectangle(const Brush* brush, const RectF& rect)
{
    return FillRectangle(brush, rect.X, rect.Y, rect.Width, rect.Height);
}

Status Graphics::MeasureString(
    const WCHAR* string, INT length, const Font* font, const PointF& origin, RectF* boundingBox) const
{
    if (boundingBox == nullptr)
        return Fail(InvalidParameter);
    *boundingBox = RectF();
    if (m_image == nullptr || !m_image->m_pixels || string == nullptr || font == nullptr
        || !font->IsAvailable())
        return Fail(InvalidParameter);
    // The box comes from the same run DrawString draws, so measuring and drawing agree.
    const detail::TextRun run = font->m_face->LayOut(TextOf(string, length));
    *boundingBox = RectF(origin.X, origin.Y, REAL(run.width), REAL(run.height));
    return Ok;
}

Status Graphics::DrawString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
    const StringFormat*, const Brush* brush)
{
    if (m_image == nullptr || !m_image->m_pixels || string == nullptr || font == nullptr
        || !font->IsAvailable() || brush == nullptr || !std::isfinite(origin.X) || !std::isfinite(origin.Y))
        return Fail(InvalidParameter);
    if (m_image->m_locked)
        return Fail(WrongState);
    const detail::TextRun run = font->m_face->LayOut(TextOf(string, length));
    const Color color = brush->FillColor();
    // Kept in 64 bits, so adding glyph offsets and rows cannot overflow.
    const int64_t left = RoundToPixel(origin.X);
    const int64_t top = RoundToPixel(origin.Y);
    for (const detail::PlacedGlyph& glyph : run.glyphs) {
        for (int r = 0; r < glyph.rows; ++r) {
            // glyph.x and glyph.y place the glyph's image relative to the text's top-left, so each
            // sample lands at the rounded origin plus its offset; rows or columns off the bitmap
            // are skipped one by one.
            const int64_t row = top + glyph.y + r;
            if (row < 0 || row >= m_image->m_height)
                continue;
            BYTE* line = m_image->m_pixels.get() + size_t(row) * size_t(m_image->m_stride);
            for (int c = 0; c < glyph.width; ++c) {
                const int64_t column = left + glyph.x + c;
                if (column < 0 || column >= m_image->m_width)
                    continue;
                const size_t sample = size_t(r) * size_t(glyph.width) + size_t(c);
                BYTE* pixel = line + size_t(column) * 3;
                // An empty colour vector marks a grey glyph.
                if (glyph.image->color.empty()) {
                    // Coverage scales the brush alpha: coverage 128 under an opaque brush blends
                    // at 128, and a transparent brush leaves the pixel as it was.
                    const unsigned alpha = unsigned(glyph.image->coverage[sample]) * color.GetA() / 255;
                    pixel[0] = Blend(pixel[0], color.GetB(), alpha);
                    pixel[1] = Blend(pixel[1], color.GetG(), alpha);
                    pixel[2] = Blend(pixel[2], color.GetR(), alpha);
                } else {
                    // An emoji keeps its own colours; only the brush's opacity applies.
                    const BYTE* premultiplied = &glyph.image->color[sample * 4];
                    // The colour samples and the pixel share blue, green, red order, so channel i
                    // pairs directly; byte 3, the sample's alpha, serves only as the weight.
                    for (int channel = 0; channel < 3; ++channel)
                        pixel[channel] = BlendPremultiplied(
                            pixel[channel], premultiplied[channel], premultiplied[3], color.GetA());
                }
            }
        }
    }
    return Ok;
}

} // namespace Gdiplus
