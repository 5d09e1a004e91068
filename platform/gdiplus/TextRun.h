#pragma once
// A line of text laid out by a FontSet: each glyph's image and place, relative to the top-left
// corner of the box the line occupies, and, when asked for, the clusters the glyphs draw.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Gdiplus::detail {

struct GlyphImage;

struct PlacedGlyph {
    // Column and row of the glyph's top-left sample within the line's box.
    int x = 0;
    int y = 0;
    int width = 0;
    int rows = 0;
    // The samples, in the face's cache: they live as long as the FontSet that laid the line
    // out, so a line is drawn without copying them.
    const GlyphImage* image = nullptr;
};

// Characters drawn together, as the shaping grouped them (a letter with its marks, a
// ligature), in visual order.
struct PlacedCluster {
    // The characters, as positions in the text.
    size_t start = 0;
    size_t length = 0;
    // The font they are drawn from, in RunDetail::fonts.
    size_t font = 0;
    // Where the cluster stands: from its pen position to the next.
    int left = 0;
    int right = 0;
};

struct RunFont {
    std::string path;
    int index = 0;
};

// The glyph in its font (0: the font's missing-glyph box), and the cluster it draws.
struct GlyphSource {
    uint32_t glyphId = 0;
    size_t cluster = 0;
};

struct TextRun {
    std::vector<PlacedGlyph> glyphs;
    // Every glyph's ink lies in the columns 0 to width - 1.
    int width = 0;
    // The family's line height, or more where a glyph of another font reaches below it.
    int height = 0;
};

// What a layout chose, made only for a caller that looks into it: drawing and measuring need
// none of it.
struct RunDetail {
    std::vector<PlacedCluster> clusters;
    std::vector<RunFont> fonts;
    // One for each of TextRun::glyphs, in the same order.
    std::vector<GlyphSource> glyphs;
};

} // namespace Gdiplus::detail
