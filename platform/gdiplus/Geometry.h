#pragma once
// Points and rectangles in whole pixels (Rect) and in floating-point units (PointF, RectF).
#include "platform/gdiplus/GdiplusTypes.h"

namespace Gdiplus {

struct Rect {
    Rect() = default;
    Rect(INT x, INT y, INT width, INT height)
        : X(x)
        , Y(y)
        , Width(width)
        , Height(height)
    {
    }

    INT X = 0;
    INT Y = 0;
    INT Width = 0;
    INT Height = 0;
};

struct PointF {
    PointF() = default;
    PointF(REAL x, REAL y)
        : X(x)
        , Y(y)
    {
    }

    REAL X = 0;
    REAL Y = 0;
};

struct RectF {
    RectF() = default;
    RectF(REAL x, REAL y, REAL width, REAL height)
        : X(x)
        , Y(y)
        , Width(width)
        , Height(height)
    {
    }

    REAL X = 0;
    REAL Y = 0;
    REAL Width = 0;
    REAL Height = 0;
};

} // namespace Gdiplus
