#pragma once
// A font of a family at an em size in pixels, regular or bold, rasterised by FreeType, with
// the fonts fontconfig picks for the characters the family lacks.
#include "platform/gdiplus/FontFamily.h"
#include "platform/gdiplus/GdiplusTypes.h"
#include "platform/gdiplus/Status.h"

#include <memory>

namespace Gdiplus {

namespace detail {
class FontSet;
}

class Font {
public:
    // unit must be UnitPixel or UnitWorld (the same here: no transforms); a family that is
    // null or resolved to nothing, an em size that is not positive, or another unit make no
    // font (IsAvailable FALSE, a failed status).
    Font(const FontFamily* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
    ~Font();

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    Status GetLastStatus() const { return m_lastStatus; }
    BOOL IsAvailable() const { return m_face != nullptr; }
    REAL GetSize() const { return m_emSize; }
    INT GetStyle() const { return m_style; }
    Unit GetUnit() const { return m_unit; }

private:
    friend class Graphics;

    std::shared_ptr<detail::FontSet> m_face;
    REAL m_emSize;
    INT m_style;
    Unit m_unit;
    Status m_lastStatus;
};

} // namespace Gdiplus
