#pragma once
// Wide text to and from the UTF-8 the file system and libraries speak.
#include <string>
#include <string_view>

namespace platform {

std::string ToUtf8(std::wstring_view text);
// Invalid sequences become U+FFFD.
std::wstring FromUtf8(std::string_view text);
// false when text is not valid UTF-8.
bool IsValidUtf8(std::string_view text);

} // namespace platform
