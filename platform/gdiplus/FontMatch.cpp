/*
 * Finds fonts through fontconfig and caches one FontList per family and style for the whole
 * process. For builds the request pattern, applies the configured substitutions, notes which
 * families count as named, and takes fontconfig's best match. Files later sorts every font for
 * that same completed pattern, once, on first use. Every fontconfig call here runs under one
 * process-wide mutex. Each list owns the patterns and font set whose character sets its FontFile
 * entries point into, and destroys them with itself.
 */
#include "platform/gdiplus/FontMatch.h"

#include <map>
#include <tuple>

namespace Gdiplus::detail {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The lists are made and sorted one at a time, as they always have been.
std::mutex& FontconfigMutex()
{
    // A function-local static, so the mutex exists before the first list is made from any thread.
    static std::mutex mutex;
    return mutex;
}

bool FileOf(FcPattern* pattern, FontFile* file)
{
    FcChar8* path = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &path) != FcResultMatch)
        return false;
    file->path = reinterpret_cast<const char*>(path);
    file->index = 0;
    // A pattern without an index leaves 0, the file's first face.
    FcPatternGetInteger(pattern, FC_INDEX, 0, &file->index);
    FcCharSet* charset = nullptr;
    FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset);
    // Borrowed from the pattern, so it lives only as long as the pattern does; it stays null when
    // the pattern lists no characters.
    file->charset = charset;
    return true;
}

// The families the request accepts as its own: the one asked for and those bound to it
// strongly (a metric-compatible alias); the weak default families appended for every request
// do not count.
std::vector<std::string> AcceptedFamilies(FcPattern* pattern)
{
    std::vector<std::string> accepted;
    FcValue value;
    FcValueBinding binding;
    for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
        // Example: a request for "Arial" that the configuration binds strongly to Liberation Sans
        // yields both names, while a weakly appended default family is skipped.
        if (value.type == FcTypeString && binding != FcValueBindingWeak)
            accepted.emplace_back(reinterpret_cast<const char*>(value.u.s));
    }
    return accepted;
}

bool IsOneOf(FcPattern* match, const std::vector<std::string>& families)
{
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        for (const std::string& family : families) {
            // Case is ignored, so a match named "liberation sans" still counts.
            if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

FontList::~FontList()
{
    if (m_match != nullptr)
        FcPatternDestroy(m_match);
    if (m_pattern != nullptr)
        FcPatternDestroy(m_pattern);
    if (m_sorted != nullptr)
        FcFontSetDestroy(m_sorted);
}

const std::vector<FontFile>& FontList::Files() const
{
    std::call_once(m_sortOnce, [this] {
        if (m_pattern == nullptr)
            return;
        // The best match leads, so the family's own font is the one FcFontMatch names; the
        // sorted list follows it.
        std::lock_guard lock(FontconfigMutex());
        FcResult result;
        // With trim set, fontconfig drops each font that adds no character to those sorted before
        // it; the set stays in m_sorted because the files' charsets point into it.
        m_sorted = FcFontSort(nullptr, m_pattern, FcTrue, nullptr, &result);
        for (int i = 0; m_sorted != nullptr && i < m_sorted->nfont; ++i) {
            FontFile file;
            // m_files already starts with the best match from For, so that file is skipped here
            // instead of appearing twice; a font without a character set cannot be chosen for a
            // cluster.
            if (FileOf(m_sorted->fonts[i], &file) && file.charset != nullptr
                && !(file.path == m_best.path && file.index == m_best.index))
                m_files.push_back(file);
        }
    });
    return m_files;
}

std::shared_ptr<const FontList> FontList::For(const std::string& family, bool bold, bool italic)
{
    static std::map<std::tuple<std::string, bool, bool>, std::shared_ptr<const FontList>> made;
    std::lock_guard lock(FontconfigMutex());
    // The entry is stored before the list is filled, so a request whose pattern cannot be made
    // stays cached as an empty list that reports no named family.
    std::shared_ptr<const FontList>& entry = made[{family, bold, italic}];
    if (entry)
        return entry;

    auto list = std::make_shared<FontList>();
    entry = list;
    Pattern pattern(FcInit() ? FcPatternCreate() : nullptr);
    if (!pattern)
        return entry;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    // Read between the two substitutions, when the configured aliases are present but the default
    // values have not yet been added.
    const std::vector<std::string> accepted = AcceptedFamilies(pattern.get());
    FcDefaultSubstitute(pattern.get());

    FcResult result;
    list->m_match = FcFontMatch(nullptr, pattern.get(), &result);
    if (list->m_match != nullptr && FileOf(list->m_match, &list->m_best)) {
        // A best match outside the accepted families means fontconfig only fell back, and the
        // family counts as missing.
        list->m_named = IsOneOf(list->m_match, accepted);
        list->m_files.push_back(list->m_best);
    }
    list->m_pattern = pattern.release();
    return entry;
}

} // namespace Gdiplus::detail
