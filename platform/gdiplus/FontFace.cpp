#include "platform/gdiplus/FontFace.h"

#include "platform/gdiplus/FreeTypeLibrary.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace Gdiplus::detail {

struct FontFace::Handle {
    FT_Face face;
};

namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

struct FontFile {
    std::string path;
    int index = 0;
};

// fontconfig always finds some font. The family counts as found only when the match is the
// family asked for or one bound to it strongly (a metric-compatible alias); the weak default
// families appended for every request do not count.
bool Resolve(const std::string& family, bool bold, bool italic, FontFile* file)
{
    if (!FcInit())
        return false;
    Pattern pattern(FcPatternCreate());
    if (!pattern)
        return false;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);

    std::vector<std::string> accepted;
    FcValue value;
    FcValueBinding binding;
    for (int i = 0; FcPatternGetWithBinding(pattern.get(), FC_FAMILY, i, &value, &binding) == FcResultMatch;
         ++i) {
        if (value.type == FcTypeString && binding != FcValueBindingWeak)
            accepted.emplace_back(reinterpret_cast<const char*>(value.u.s));
    }
    FcDefaultSubstitute(pattern.get());
    FcResult result;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match)
        return false;

    bool found = false;
    FcChar8* name = nullptr;
    for (int i = 0; !found && FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        for (const std::string& candidate : accepted)
            found
                = found || FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(candidate.c_str())) == 0;
    }
    FcChar8* path = nullptr;
    if (!found || FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch)
        return false;
    if (file != nullptr) {
        file->path = reinterpret_cast<const char*>(path);
        int index = 0;
        FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
        file->index = index;
    }
    return true;
}

// 26.6 fixed point to whole pixels, rounded.
int Pixels(FT_Pos value)
{
    return int((value + 32) >> 6);
}

} // namespace

bool FontFace::FamilyExists(const std::string& family)
{
    return Resolve(family, false, false, nullptr);
}

std::shared_ptr<FontFace> FontFace::Open(const std::string& family, bool bold, bool italic, double emPixels)
{
    FontFile file;
    if (!(emPixels > 0 && emPixels < 100000) || !Resolve(family, bold, italic, &file))
        return nullptr;
    std::shared_ptr<FreeTypeLibrary> library = FreeTypeLibrary::Get();
    if (!library)
        return nullptr;
    FT_Face face = library->OpenFace(file.path, file.index);
    if (face == nullptr)
        return nullptr;
    const auto size = static_cast<FT_F26Dot6>(std::lround(emPixels * 64));
    if (FT_Set_Char_Size(face, 0, size, 72, 72) != 0) {
        library->CloseFace(face);
        return nullptr;
    }
    return std::shared_ptr<FontFace>(new FontFace(library, std::make_unique<Handle>(Handle {face})));
}

FontFace::FontFace(std::shared_ptr<FreeTypeLibrary> library, std::unique_ptr<Handle> face)
    : m_library(std::move(library))
    , m_face(std::move(face))
{
}

FontFace::~FontFace()
{
    m_library->CloseFace(m_face->face);
}

TextRun FontFace::LayOut(std::u32string_view text) const
{
    std::lock_guard lock(m_mutex);
    const FT_Face face = m_face->face;
    const int ascender = Pixels(face->size->metrics.ascender);
    TextRun run;
    run.height = Pixels(face->size->metrics.height);

    // Pen and ink positions relative to the origin; a glyph may start left of it.
    int pen = 0;
    int inkLeft = 0;
    int inkRight = 0;
    for (char32_t c : text) {
        if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_DEFAULT) != 0
            || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.width > 0 && bitmap.rows > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            PlacedGlyph glyph;
            glyph.x = pen + slot->bitmap_left;
            glyph.y = ascender - slot->bitmap_top;
            glyph.width = int(bitmap.width);
            glyph.rows = int(bitmap.rows);
            glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.rows));
            for (int r = 0; r < glyph.rows; ++r)
                std::copy_n(bitmap.buffer + ptrdiff_t(r) * bitmap.pitch, glyph.width,
                    glyph.coverage.begin() + ptrdiff_t(r) * glyph.width);
            inkLeft = std::min(inkLeft, glyph.x);
            inkRight = std::max(inkRight, glyph.x + glyph.width);
            run.glyphs.push_back(std::move(glyph));
        }
        // A line longer than any bitmap stops growing rather than overflowing.
        pen = int(std::min<long>(long(pen) + Pixels(slot->advance.x), INT_MAX / 2));
    }
    const int shift = -inkLeft;
    for (PlacedGlyph& glyph : run.glyphs)
        glyph.x += shift;
    run.width = shift + std::max(pen, inkRight);
    return run;
}

} // namespace Gdiplus::detail
