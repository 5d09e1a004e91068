#pragma once
// One font file opened with FreeType at an em size in pixels, with its HarfBuzz font for
// shaping and the glyphs it has rasterised. Not thread-safe: its FontSet serialises the use.
#include "platform/gdiplus/FontMatch.h"
#include "platform/gdiplus/FreeTypeLibrary.h"

#include <cstdint>
#include <hb.h>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Gdiplus::detail {

// A rasterised glyph, its samples relative to the pen position on the baseline.
struct GlyphImage {
    int left = 0; // column of the first sample, right of the pen
    int top = 0; // rows the first sample stands above the baseline
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage; // grey glyphs: width * rows samples
    std::vector<uint8_t> color; // colour glyphs: width * rows premultiplied blue, green, red, alpha
};

class FontFace {
public:
    // The face of the file at the em size, or null when it cannot be opened. A font of fixed
    // bitmap sizes only (colour emoji) is drawn from its nearest size, scaled to the em.
    static std::unique_ptr<FontFace> Open(
        const std::shared_ptr<FreeTypeLibrary>& library, const FontFile& file, double emPixels);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Shapes the buffer's text; positions come out in 64ths of a pixel at the em size.
    void Shape(hb_buffer_t* buffer, const hb_feature_t* features, unsigned featureCount);
    // The glyph's image at the em size, rasterised once.
    const GlyphImage& Glyph(uint32_t glyphId);
    // Pixels from the top of the line to the baseline, and the line height.
    int Ascender() const;
    int LineHeight() const;

private:
    FontFace(std::shared_ptr<FreeTypeLibrary> library, FT_Face face, double scale);
    GlyphImage Rasterise(uint32_t glyphId) const;

    std::shared_ptr<FreeTypeLibrary> m_library;
    FT_Face m_face;
    hb_font_t* m_font;
    // Em pixels per pixel of the chosen size: 1 for outline fonts.
    double m_scale;
    std::unordered_map<uint32_t, GlyphImage> m_glyphs;
};

} // namespace Gdiplus::detail
