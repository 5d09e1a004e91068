#pragma once
// How text is laid out. Text is always drawn on one line, left to right from its origin, so
// the format only records what it was made with.
#include "platform/gdiplus/GdiplusTypes.h"

namespace Gdiplus {

class StringFormat {
public:
    explicit StringFormat(INT formatFlags = 0, LANGID language = LANG_NEUTRAL)
        : m_flags(formatFlags)
        , m_language(language)
    {
    }

    INT GetFormatFlags() const { return m_flags; }
    LANGID GetLanguage() const { return m_language; }

private:
    INT m_flags;
    LANGID m_language;
};

} // namespace Gdiplus
