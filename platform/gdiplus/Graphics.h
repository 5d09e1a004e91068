#pragma once
// Draws on a 24-bit bitmap: filled rectangles and anti-aliased single-line text of any script,
// shaped, in its reading direction, with the characters the font lacks taken from the fonts
// fontconfig picks for them.
// MeasureString and DrawString agree: a text measured W wide and drawn at x puts ink only
// in the columns x to x + W.
#include "platform/gdiplus/Bitmap.h"
#include "platform/gdiplus/Brush.h"
#include "platform/gdiplus/Font.h"
#include "platform/gdiplus/Geometry.h"
#include "platform/gdiplus/StringFormat.h"

namespace Gdiplus {

class Graphics {
public:
    // The bitmap is borrowed and must outlive the Graphics; a null or empty bitmap gives a
    // Graphics whose calls fail with InvalidParameter.
    explicit Graphics(Bitmap* image);
    static Graphics* FromImage(Bitmap* image);

    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    Status GetLastStatus() const { return m_lastStatus; }

    // Blends the brush colour over the rectangle, cut to the bitmap.
    Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
    Status FillRectangle(const Brush* brush, const Rect& rect);
    // Edges are rounded to whole pixels.
    Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillRectangle(const Brush* brush, const RectF& rect);

    // The box a DrawString at origin would cover: its width from the origin to the right end
    // of the ink or of the last advance, whichever is further, and the font's line height (more
    // where a glyph of another font reaches below it).
    // length -1 counts up to the first zero character. On failure the box is emptied.
    Status MeasureString(
        const WCHAR* string, INT length, const Font* font, const PointF& origin, RectF* boundingBox) const;
    // Draws the text on one line with its top at origin.Y; whatever falls outside the bitmap
    // is cut. stringFormat may be null.
    Status DrawString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
        const StringFormat* stringFormat, const Brush* brush);

private:
    Status Fail(Status status) const;

    Bitmap* m_image;
    mutable Status m_lastStatus = Ok;
};

} // namespace Gdiplus
