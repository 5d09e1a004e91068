/*
 * A brush that holds one colour, hands it out through GetColor and FillColor, and replaces it with
 * SetColor, which always succeeds, so later fills use the latest colour.
 */
#pragma once
// A brush of one colour.
#include "platform/gdiplus/Brush.h"
#include "platform/gdiplus/Status.h"

namespace Gdiplus {

class SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& color)
        : m_color(color)
    {
    }

    Status GetColor(Color* color) const
    {
        if (color == nullptr)
            return InvalidParameter;
        *color = m_color;
        return Ok;
    }
    Status SetColor(const Color& color)
    {
        m_color = color;
        return Ok;
    }
    Color FillColor() const override { return m_color; }

private:
    Color m_color;
};

} // namespace Gdiplus
