#pragma once
// A line of text laid out by a FontSet: each glyph's image and place, relative to the top-left
// corner of the box the line occupies, and the clusters the glyphs draw.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Gdiplus::detail {

struct PlacedGlyph {
    // Column and row of the glyph's top-left sample within the line's box.
    int x = 0;
    int y = 0;
    int width = 0;
    int rows = 0;
    // Grey glyphs: width * rows samples, 0 (no ink) to 255 (full ink), row by row, drawn in
    // the brush's colour.
    std::vector<uint8_t> coverage;
    // Colour glyphs (emoji): width * rows premultiplied samples blue, green, red, alpha,
    // drawn in their own colours.
    std::vector<uint8_t> color;
    // The glyph in its font (0: the font's missing-glyph box), and the cluster it draws.
    uint32_t glyphId = 0;
    size_t cluster = 0;
};

// Characters drawn together, as the shaping grouped them (a letter with its marks, a
// ligature), in visual order.
struct PlacedCluster {
    // The characters, as positions in the text.
    size_t start = 0;
    size_t length = 0;
    // The font they are drawn from, in TextRun::fonts.
    size_t font = 0;
    // Where the cluster stands: from its pen position to the next.
    int left = 0;
    int right = 0;
};

struct RunFont {
    std::string path;
    int index = 0;
};

struct TextRun {
    std::vector<PlacedGlyph> glyphs;
    std::vector<PlacedCluster> clusters;
    std::vector<RunFont> fonts;
    // Every glyph's ink lies in the columns 0 to width - 1.
    int width = 0;
    // The family's line height, or more where a glyph of another font reaches below it.
    int height = 0;
};

} // namespace Gdiplus::detail
