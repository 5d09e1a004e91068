/*
 * Holds the fonts for one family, style and em size. Font 0 is fontconfig's best match and is
 * opened at once; the sorted fallback list and the emoji family follow, and their faces open on
 * first use. LayOut takes the set's mutex and hands the set to the line layout, which calls
 * ChooseFont, File and Face under that lock.
 */
#include "platform/gdiplus/FontSet.h"

#include "platform/gdiplus/LineLayout.h"
#include "platform/gdiplus/TextClusters.h"

namespace Gdiplus::detail {

namespace {

bool Covers(const FontFile& file, std::u32string_view characters)
{
    for (char32_t c : characters) {
        // Default-ignorable characters, such as joiners, need no glyph, so a font lacking them can
        // still cover the cluster.
        if (!IsDefaultIgnorable(c) && !FcCharSetHasChar(file.charset, FcChar32(c)))
            return false;
    }
    return file.charset != nullptr;
}

} // namespace

bool FontSet::FamilyExists(const std::string& family)
{
    return FontList::For(family, false, false)->HasNamedFamily();
}

std::shared_ptr<FontSet> FontSet::Open(const std::string& family, bool bold, bool italic, double emPixels)
{
    std::shared_ptr<const FontList> fonts = FontList::For(family, bold, italic);
    if (!fonts->HasNamedFamily())
        return nullptr;
    std::shared_ptr<FreeTypeLibrary> library = FreeTypeLibrary::Get();
    std::unique_ptr<FontFace> named = FontFace::Open(library, fonts->Best(), emPixels);
    if (!named)
        return nullptr;
    std::shared_ptr<const FontList> emoji = FontList::For("emoji", false, false);
    return std::shared_ptr<FontSet>(
        new FontSet(std::move(fonts), std::move(emoji), std::move(library), std::move(named), emPixels));
}

FontSet::FontSet(std::shared_ptr<const FontList> fonts, std::shared_ptr<const FontList> emoji,
    std::shared_ptr<FreeTypeLibrary> library, std::unique_ptr<FontFace> named, double emPixels)
    : m_fonts(std::move(fonts))
    , m_emoji(std::move(emoji))
    , m_emPixels(emPixels)
    , m_library(std::move(library))
{
    // Files sorts on its first call, so opening a set pays for the sort while FamilyExists does
    // not. Its first entry is the best match, the file behind the face placed in m_faces[0].
    m_files = m_fonts->Files();
    if (m_emoji->HasNamedFamily()) {
        // The emoji font goes last; its number is the list's size before the push.
        m_emojiFont = m_files.size();
        m_files.push_back(m_emoji->Best());
    }
    m_faces.resize(m_files.size());
    m_faces[0] = std::move(named);
}

TextRun FontSet::LayOut(std::u32string_view text, RunDetail* detail)
{
    std::lock_guard lock(m_mutex);
    return LayOutLine(*this, text, detail);
}

size_t FontSet::ChooseFont(std::u32string_view cluster, bool emoji) const
{
    if (emoji && m_emojiFont && Covers(m_files[*m_emojiFont], cluster))
        return *m_emojiFont;
    for (size_t font = 0; font < m_files.size(); ++font) {
        if (Covers(m_files[font], cluster))
            return font;
    }
    // Example: an e with a combining acute that no font has whole goes to the first font that has
    // the e.
    for (size_t font = 0; font < m_files.size(); ++font) {
        if (Covers(m_files[font], cluster.substr(0, 1)))
            return font;
    }
    return 0;
}

FontFace& FontSet::Face(size_t font)
{
    if (!m_faces[font]) {
        m_faces[font] = FontFace::Open(m_library, m_files[font], m_emPixels);
        // The slot stays empty, so the next call for this font tries to open the file again.
        if (!m_faces[font])
            return *m_faces[0];
    }
    return *m_faces[font];
}

} // namespace Gdiplus::detail
