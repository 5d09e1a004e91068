#pragma once
// One font file opened with FreeType at an em size in pixels, found through fontconfig.
#include "platform/gdiplus/TextRun.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace Gdiplus::detail {

class FreeTypeLibrary;

class FontFace {
public:
    // [any thread] True when fontconfig gives a font of the family itself or of a family it
    // names as its substitute; false when it would only fall back to a default family.
    static bool FamilyExists(const std::string& family);
    // [any thread] The face of the family in the style, or null when the family resolves to
    // nothing or the file cannot be opened.
    static std::shared_ptr<FontFace> Open(const std::string& family, bool bold, bool italic, double emPixels);

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // [any thread] Lays out the text on one line from x = 0, anti-aliased. Characters the font
    // lacks show its missing-glyph box.
    TextRun LayOut(std::u32string_view text) const;

private:
    struct Handle;
    FontFace(std::shared_ptr<FreeTypeLibrary> library, std::unique_ptr<Handle> face);

    std::shared_ptr<FreeTypeLibrary> m_library;
    std::unique_ptr<Handle> m_face;
    // FreeType lets one thread at a time use a face.
    mutable std::mutex m_mutex;
};

} // namespace Gdiplus::detail
