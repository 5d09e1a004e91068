#pragma once
// The font a family names at an em size, with the fonts fontconfig lists after it for the
// characters it lacks and the emoji font, each opened when a text first needs it.
#include "platform/gdiplus/FontFace.h"
#include "platform/gdiplus/FontMatch.h"
#include "platform/gdiplus/TextRun.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Gdiplus::detail {

class FontSet {
public:
    // [any thread] True when fontconfig gives a font of the family itself or of a family it
    // names as its substitute; false when it would only fall back to a default family.
    static bool FamilyExists(const std::string& family);
    // [any thread] The set of the family in the style, or null when the family resolves to
    // nothing or its font cannot be opened.
    static std::shared_ptr<FontSet> Open(const std::string& family, bool bold, bool italic, double emPixels);

    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // [any thread] Lays out the text on one line from x = 0, shaped, in visual order, each
    // cluster from the first font that has all its characters (emoji from the emoji font
    // first). A cluster no font has shows the family's missing-glyph box. detail, when not
    // null, receives what the layout chose.
    TextRun LayOut(std::u32string_view text, RunDetail* detail = nullptr);

    // For the layout, under the set's lock. Fonts are numbered: 0 the family's own, then
    // fontconfig's list, then the emoji font when one is installed.
    size_t FontCount() const { return m_files.size(); }
    const FontFile& File(size_t font) const { return m_files[font]; }
    // The first font that has every character of the cluster that shows, else the first that
    // has its first character, else 0.
    size_t ChooseFont(std::u32string_view cluster, bool emoji) const;
    // The face of the font, or that of font 0 when it cannot be opened.
    FontFace& Face(size_t font);

private:
    FontSet(std::shared_ptr<const FontList> fonts, std::shared_ptr<const FontList> emoji,
        std::shared_ptr<FreeTypeLibrary> library, std::unique_ptr<FontFace> named, double emPixels);

    // The lists own the files' character sets.
    std::shared_ptr<const FontList> m_fonts;
    std::shared_ptr<const FontList> m_emoji;
    std::vector<FontFile> m_files;
    // The emoji font's number, or none.
    std::optional<size_t> m_emojiFont;
    double m_emPixels;
    std::shared_ptr<FreeTypeLibrary> m_library;
    std::vector<std::unique_ptr<FontFace>> m_faces;
    // FreeType lets one thread at a time use a face.
    std::mutex m_mutex;
};

} // namespace Gdiplus::detail
