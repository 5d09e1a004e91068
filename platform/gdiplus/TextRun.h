#pragma once
// A line of text laid out by a FontFace: each glyph's coverage and place, relative to the
// top-left corner of the box the line occupies.
#include <cstdint>
#include <vector>

namespace Gdiplus::detail {

struct PlacedGlyph {
    // Column and row of the glyph's top-left coverage sample within the line's box.
    int x = 0;
    int y = 0;
    int width = 0;
    int rows = 0;
    // width * rows samples, 0 (no ink) to 255 (full ink), row by row.
    std::vector<uint8_t> coverage;
};

struct TextRun {
    std::vector<PlacedGlyph> glyphs;
    // Every glyph's ink lies in the columns 0 to width - 1.
    int width = 0;
    // The font's line height.
    int height = 0;
};

} // namespace Gdiplus::detail
