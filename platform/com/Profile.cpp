// The Windows profile, read from win.ini in the state directory on every call, so a change
// made by hand is seen at once.
#include "platform/com/Profile.h"

#include "platform/com/StateFiles.h"
#include "platform/com/Text.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <string>

namespace {

// Far above any profile a person writes; a larger file, like one that is no regular file or
// not the user's own, is not read and every value takes its default.
constexpr off_t kSizeLimit = 1 << 20;

std::wstring_view Trim(std::wstring_view text)
{
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The first value of key in section; quotes around a value are not part of it.
std::optional<std::wstring> Lookup(std::wstring_view section, std::wstring_view key)
{
    std::string text;
    if (platform::ReadStateFile("win.ini", kSizeLimit, text) != ERROR_SUCCESS)
        return std::nullopt;
    const std::wstring wantedSection = platform::FoldCase(section);
    const std::wstring wantedKey = platform::FoldCase(key);
    bool inSection = false;
    for (std::string_view rest = text; !rest.empty();) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        const std::wstring wide = platform::FromUtf8(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        const std::wstring_view line = Trim(wide);
        if (line.starts_with(L'[')) {
            const size_t close = line.find(L']');
            inSection = close != std::wstring_view::npos
                && platform::FoldCase(Trim(line.substr(1, close - 1))) == wantedSection;
            continue;
        }
        const size_t equals = line.find(L'=');
        if (!inSection || equals == std::wstring_view::npos
            || platform::FoldCase(Trim(line.substr(0, equals))) != wantedKey)
            continue;
        std::wstring_view value = Trim(line.substr(equals + 1));
        if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'')
            && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::wstring(value);
    }
    return std::nullopt;
}

} // namespace

DWORD GetProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD capacity)
{
    if (!buffer || capacity == 0)
        return 0;
    std::optional<std::wstring> value;
    try {
        if (section && key)
            value = Lookup(section, key);
    } catch (...) {
        value.reset(); // whatever went wrong, the default stands
    }
    const std::wstring_view text
        = value ? std::wstring_view(*value) : std::wstring_view(defaultValue ? defaultValue : L"");
    const size_t copied = std::min<size_t>(text.size(), capacity - 1);
    std::wmemcpy(buffer, text.data(), copied);
    buffer[copied] = L'\0';
    return static_cast<DWORD>(copied);
}
