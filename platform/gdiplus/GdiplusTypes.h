#pragma once
// The plain types and enumerations of the picture and text library: pixel formats, lock
// modes, units and font styles.
#include "platform/com/ComTypes.h"

#include <cstdint>

using ULONG_PTR = uintptr_t;
using UINT32 = uint32_t;
using LANGID = WORD;

inline constexpr LANGID LANG_NEUTRAL = 0;

namespace Gdiplus {

using REAL = float;
using ARGB = uint32_t;
using PixelFormat = INT;

// Bits 8-15 hold the bits per pixel; bit 17 marks a format that GDI drawing understands.
inline constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;

enum ImageLockMode {
    ImageLockModeRead = 1,
    ImageLockModeWrite = 2,
    ImageLockModeUserInputBuf = 4,
};

enum Unit {
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
    UnitPoint = 3,
    UnitInch = 4,
    UnitDocument = 5,
    UnitMillimeter = 6,
};

enum FontStyle {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleBoldItalic = 3,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8,
};

} // namespace Gdiplus
