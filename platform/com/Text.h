#pragma once
// Wide text to and from the UTF-8 the file system and libraries speak.
#include <string>
#include <string_view>

namespace platform {

// What an invalid character or sequence becomes.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// A code point that may stand in text: at most U+10FFFF and no surrogate.
constexpr bool IsUnicodeScalar(char32_t c)
{
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

std::string ToUtf8(std::wstring_view text);
// Invalid sequences become U+FFFD.
std::wstring FromUtf8(std::string_view text);
// false when text is not valid UTF-8.
bool IsValidUtf8(std::string_view text);
// ASCII letters folded to lower case, the comparison key of registry and profile names.
std::wstring FoldCase(std::wstring_view text);

} // namespace platform
