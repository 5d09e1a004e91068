#pragma once
// A text as the settings files hold it. A character from U+0000 to U+00FF is one byte equal to
// its code, as it always was, so a file of Latin-1 texts reads and writes as before. Every
// other character is written as "\u{" hex digits "}" (U+4F60 as \u{4F60}), and so are the line
// feed, which would end the line, and a backslash that begins "\u{" in the text itself. The
// form holds no ";", so a value still ends at the last ";" of its line.
#include <string>
#include <string_view>

struct SettingsText {
    // A wchar_t that is no Unicode character (a lone surrogate, a value past U+10FFFF) is
    // written as U+FFFD, as the text's UTF-8 form for the file system has it.
    static std::string Encode(std::wstring_view text);
    // One to six hex digits of either case naming a Unicode character between "\u{" and "}"
    // give that character; anything else is read one byte per character.
    static std::wstring Decode(std::string_view bytes);
};
