#pragma once
// An opaque or translucent colour as alpha, red, green and blue bytes.
#include "platform/gdiplus/GdiplusTypes.h"

namespace Gdiplus {

class Color {
public:
    Color() = default;
    Color(BYTE r, BYTE g, BYTE b)
        : Color(255, r, g, b)
    {
    }
    Color(BYTE a, BYTE r, BYTE g, BYTE b)
        : m_argb((ARGB(a) << 24) | (ARGB(r) << 16) | (ARGB(g) << 8) | ARGB(b))
    {
    }
    explicit Color(ARGB argb)
        : m_argb(argb)
    {
    }

    BYTE GetA() const { return BYTE(m_argb >> 24); }
    BYTE GetR() const { return BYTE(m_argb >> 16); }
    BYTE GetG() const { return BYTE(m_argb >> 8); }
    BYTE GetB() const { return BYTE(m_argb); }
    ARGB GetValue() const { return m_argb; }

private:
    // Opaque black.
    ARGB m_argb = 0xFF000000u;
};

} // namespace Gdiplus
