#pragma once
// What fills an area; the library draws with solid colours only.
#include "platform/gdiplus/Color.h"

namespace Gdiplus {

class Brush {
public:
    virtual ~Brush() = default;

    // The colour every pixel of a filled area gets.
    virtual Color FillColor() const = 0;
};

} // namespace Gdiplus
