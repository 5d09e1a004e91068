/*
 * Wraps one FreeType face at a pixel size together with a HarfBuzz font for shaping, and
 * rasterises glyphs into coverage or colour images cached by glyph id. Open either sets a size on
 * a scalable face or selects the nearest bitmap strike. For a strike, m_scale is the ratio of the
 * requested em to the strike's size. Shape, Rasterise, Ascender and LineHeight multiply by
 * m_scale, so bitmap-only fonts still lay out at the requested size. The destructor destroys the
 * HarfBuzz font first, then closes the face through the shared library object.
 */
#include "platform/gdiplus/FontFace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <hb-ft.h>

namespace Gdiplus::detail {

namespace {

// 26.6 fixed point to whole pixels, rounded.
int Pixels(FT_Pos value)
{
    // Adding 32, half of 64, before the shift rounds to nearest: 100 (1.5625 px) gives 132 >> 6 =
    // 2, and 95 gives 127 >> 6 = 1.
    return int((value + 32) >> 6);
}

// The bitmap size nearest to the em, for fonts that have bitmaps only.
int NearestStrike(FT_Face face, double emPixels)
{
    // The search starts at strike 0 and keeps the first of equally near sizes. y_ppem is in 26.6,
    // hence the division by 64. Strikes of 16 and 20 px for a 17 px em pick 16.
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i) {
        if (std::abs(face->available_sizes[i].y_ppem / 64.0 - emPixels)
            < std::abs(face->available_sizes[best].y_ppem / 64.0 - emPixels))
            best = i;
    }
    return best;
}

// Shrinks or grows premultiplied colour samples by the scale, each target sample the mean of
// the source samples it covers.
std::vector<uint8_t> ScaleColor(
    const std::vector<uint8_t>& source, int width, int rows, double scale, int* scaledWidth, int* scaledRows)
{
    *scaledWidth = std::max(1, int(std::lround(width * scale)));
    *scaledRows = std::max(1, int(std::lround(rows * scale)));
    std::vector<uint8_t> target(size_t(*scaledWidth) * size_t(*scaledRows) * 4);
    for (int y = 0; y < *scaledRows; ++y) {
        // Each target row covers source rows top to bottom-1, and always at least one row. At
        // scale 0.5, y 1 averages rows 2 and 3. At scale 2, y 1 reads only row 0.
        const int top = std::min(rows - 1, int(y / scale));
        const int bottom = std::max(top + 1, std::min(rows, int((y + 1) / scale)));
        for (int x = 0; x < *scaledWidth; ++x) {
            const int left = std::min(width - 1, int(x / scale));
            const int right = std::max(left + 1, std::min(width, int((x + 1) / scale)));
            unsigned sums[4] = {};
            for (int sy = top; sy < bottom; ++sy)
                for (int sx = left; sx < right; ++sx)
                    for (int c = 0; c < 4; ++c)
                        sums[c] += source[(size_t(sy) * size_t(width) + size_t(sx)) * 4 + size_t(c)];
            // count is at least 1. Adding count / 2 rounds the mean to nearest.
            const unsigned count = unsigned((bottom - top) * (right - left));
            for (int c = 0; c < 4; ++c)
                target[(size_t(y) * size_t(*scaledWidth) + size_t(x)) * 4 + size_t(c)]
                    = uint8_t((sums[c] + count / 2) / count);
        }
    }
    return target;
}

} // namespace

std::unique_ptr<FontFace> FontFace::Open(
    const std::shared_ptr<FreeTypeLibrary>& library, const FontFile& file, double emPixels)
{
    // Rejects NaN, sizes that are not positive and very large sizes, so emPixels * 64 fits
    // FT_F26Dot6.
    if (!library || !(emPixels > 0 && emPixels < 100000))
        return nullptr;
    FT_Face face = library->OpenFace(file.path, file.index);
    if (face == nullptr)
        return nullptr;
    double scale = 1;
    FT_Error error = 0;
    if (FT_IS_SCALABLE(face) || face->num_fixed_sizes == 0) {
        // At 72 dpi a point is a pixel, so the char size is emPixels in 26.6: 12.5 px gives 800.
        error = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(emPixels * 64)), 72, 72);
    } else {
        const int strike = NearestStrike(face, emPixels);
        error = FT_Select_Size(face, strike);
        // Example: a 109 px strike (y_ppem 6976) for a 32 px em gives 2048 / 6976, about 0.294.
        scale = emPixels * 64.0 / double(face->available_sizes[strike].y_ppem);
    }
    if (error != 0) {
        // No FontFace owns the face yet, so it is closed here.
        library->CloseFace(face);
        return nullptr;
    }
    return std::unique_ptr<FontFace>(new FontFace(library, face, scale));
}

FontFace::FontFace(std::shared_ptr<FreeTypeLibrary> library, FT_Face face, double scale)
    : m_library(std::move(library))
    , m_face(face)
    , m_font(hb_ft_font_create_referenced(face))
    , m_scale(scale)
{
    // Hinted advances, as the glyphs are hinted: a line is placed in whole pixels.
    hb_ft_font_set_load_flags(m_font, FT_LOAD_DEFAULT | (FT_HAS_COLOR(face) ? FT_LOAD_COLOR : 0));
}

FontFace::~FontFace()
{
    // The HarfBuzz font uses the face, so it is destroyed before the face is closed.
    hb_font_destroy(m_font);
    m_library->CloseFace(m_face);
}

void FontFace::Shape(hb_buffer_t* buffer, const hb_feature_t* features, unsigned featureCount)
{
    hb_shape(m_font, buffer, features, featureCount);
    // Scalable faces keep their shaped positions. For a strike, the x advance and both offsets are
    // scaled from strike size to the requested em.
    if (m_scale == 1)
        return;
    unsigned count = 0;
    hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned i = 0; i < count; ++i) {
        positions[i].x_advance = hb_position_t(std::lround(positions[i].x_advance * m_scale));
        positions[i].x_offset = hb_position_t(std::lround(positions[i].x_offset * m_scale));
        positions[i].y_offset = hb_position_t(std::lround(positions[i].y_offset * m_scale));
    }
}

const GlyphImage& FontFace::Glyph(uint32_t glyphId)
{
    // The first request rasterises the glyph. Failures are stored as empty images too, so each
    // glyph id is loaded at most once.
    auto found = m_glyphs.find(glyphId);
    if (found == m_glyphs.end())
        found = m_glyphs.emplace(glyphId, Rasterise(glyphId)).first;
    return found->second;
}

GlyphImage FontFace::Rasterise(uint32_t glyphId) const
{
    GlyphImage image;
    const FT_Int32 flags = FT_LOAD_DEFAULT | (FT_HAS_COLOR(m_face) ? FT_LOAD_COLOR : 0);
    if (FT_Load_Glyph(m_face, glyphId, flags) != 0
        || FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return image;
    const FT_GlyphSlot slot = m_face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Glyphs with no ink, such as a space, yield an empty image with no offsets.
    if (bitmap.width == 0 || bitmap.rows == 0)
        return image;
    image.left = slot->bitmap_left;
    image.top = slot->bitmap_top;
    image.width = int(bitmap.width);
    image.rows = int(bitmap.rows);
    // ptrdiff_t keeps a negative pitch signed when row offsets are computed.
    const auto row = [&bitmap](int r) { return bitmap.buffer + ptrdiff_t(r) * bitmap.pitch; };
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_GRAY:
        image.coverage.resize(size_t(image.width) * size_t(image.rows));
        for (int r = 0; r < image.rows; ++r)
            std::copy_n(row(r), image.width, image.coverage.begin() + ptrdiff_t(r) * image.width);
        break;
    // Mono rows pack 8 pixels per byte, most significant bit first. Column 10 reads byte 1 with
    // mask 0x20, and set bits become coverage 255.
    case FT_PIXEL_MODE_MONO:
        image.coverage.resize(size_t(image.width) * size_t(image.rows));
        for (int r = 0; r < image.rows; ++r)
            for (int c = 0; c < image.width; ++c)
                image.coverage[size_t(r) * size_t(image.width) + size_t(c)]
                    = (row(r)[c / 8] & (0x80 >> (c % 8))) != 0 ? 255 : 0;
        break;
    // Colour bitmaps have 4 bytes per pixel in BGRA order. m_scale differs from 1 only for
    // strikes, and only colour images are rescaled here.
    case FT_PIXEL_MODE_BGRA:
        image.color.resize(size_t(image.width) * size_t(image.rows) * 4);
        for (int r = 0; r < image.rows; ++r)
            std::copy_n(row(r), image.width * 4, image.color.begin() + ptrdiff_t(r) * image.width * 4);
        if (m_scale != 1) {
            image.color
                = ScaleColor(image.color, image.width, image.rows, m_scale, &image.width, &image.rows);
            // The bearings are scaled along with the image so the glyph stays in place.
            image.left = int(std::lround(image.left * m_scale));
            image.top = int(std::lround(image.top * m_scale));
        }
        break;
    // Any other pixel mode yields an empty image.
    default:
        return GlyphImage();
    }
    return image;
}

int FontFace::Ascender() const
{
    // The metric is rounded to whole pixels before scaling: ascender 6976 gives 109 px, and times
    // 0.294 gives 32.
    return int(std::lround(Pixels(m_face->size->metrics.ascender) * m_scale));
}

int FontFace::LineHeight() const
{
    return int(std::lround(Pixels(m_face->size->metrics.height) * m_scale));
}

} // namespace Gdiplus::detail
