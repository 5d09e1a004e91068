#pragma once
// Font files found through fontconfig: the one a family names, and the list of every font in
// the order fontconfig prefers them for that family, from which characters the family lacks
// are taken, as the desktop's own text does.
#include <fontconfig/fontconfig.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Gdiplus::detail {

struct FontFile {
    std::string path;
    int index = 0;
    // The characters the font maps; owned by the list or match that holds the file.
    const FcCharSet* charset = nullptr;
};

// The fonts of one request, held as fontconfig gave them.
class FontList {
public:
    FontList() = default;
    ~FontList();
    FontList(const FontList&) = delete;
    FontList& operator=(const FontList&) = delete;

    // [any thread] True when the best font is of the family itself or of a family fontconfig
    // names as its substitute ("Arial": Liberation Sans); false when fontconfig would only
    // fall back to a default family.
    bool HasNamedFamily() const { return m_named; }
    // [any thread] The best font for the request; only when HasNamedFamily.
    const FontFile& Best() const { return m_best; }
    // [any thread] Every font fontconfig offers for the request, best first; fonts that would
    // add no character to those before them are left out. Sorted on the first call: most
    // callers need only the best font, and sorting every font installed is slow.
    const std::vector<FontFile>& Files() const;

    // [any thread] The fonts for the family in the style; made once per process and request.
    static std::shared_ptr<const FontList> For(const std::string& family, bool bold, bool italic);

private:
    bool m_named = false;
    FontFile m_best;
    FcPattern* m_match = nullptr;
    // The request as fontconfig completed it, kept for the sort.
    FcPattern* m_pattern = nullptr;
    mutable std::once_flag m_sortOnce;
    mutable std::vector<FontFile> m_files;
    mutable FcFontSet* m_sorted = nullptr;
};

} // namespace Gdiplus::detail
