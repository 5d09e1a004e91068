#include "app/SettingsText.h"

#include "platform/com/Text.h"

#include <optional>

namespace {

constexpr std::string_view kIntroducer = "\\u{";
constexpr char kCloser = '}';
constexpr size_t kMostDigits = 6;

void AppendForm(std::string& bytes, char32_t c)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    char digits[kMostDigits];
    size_t count = 0;
    do {
        digits[count++] = kDigits[c & 0xF];
        c >>= 4;
    } while (c != 0);
    bytes += kIntroducer;
    while (count > 0)
        bytes += digits[--count];
    bytes += kCloser;
}

int HexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return -1;
}

// The character of a well-formed form at the start of bytes, which it then leaves behind.
std::optional<char32_t> TakeForm(std::string_view& bytes)
{
    if (!bytes.starts_with(kIntroducer))
        return std::nullopt;
    // Looks at most seven bytes past the introducer, room for six digits and the closer. A longer
    // run has no closer in view, so it stays plain bytes.
    const std::string_view rest = bytes.substr(kIntroducer.size(), kMostDigits + 1);
    const size_t closer = rest.find(kCloser);
    if (closer == 0 || closer == std::string_view::npos)
        return std::nullopt;
    char32_t value = 0;
    for (char digit : rest.substr(0, closer)) {
        const int digitValue = HexValue(digit);
        if (digitValue < 0)
            return std::nullopt;
        value = value * 16 + static_cast<char32_t>(digitValue);
    }
    // Values that are surrogates or above 0x10FFFF are refused, so their bytes are kept literally.
    if (!platform::IsUnicodeScalar(value))
        return std::nullopt;
    bytes.remove_prefix(kIntroducer.size() + closer + 1);
    return value;
}

} // namespace

std::string SettingsText::Encode(std::wstring_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<char32_t>(text[i]);
        const bool beginsForm = c == L'\\' && text.substr(i + 1).starts_with(L"u{");
        if (c > 0xFF || c == L'\n' || beginsForm)
            AppendForm(bytes, platform::IsUnicodeScalar(c) ? c : platform::kReplacementCharacter);
        else
            bytes += static_cast<char>(c);
    }
    return bytes;
}

std::wstring SettingsText::Decode(std::string_view bytes)
{
    std::wstring text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        if (const auto c = TakeForm(bytes)) {
            text += static_cast<wchar_t>(*c);
            continue;
        }
        // A byte that starts no well-formed form becomes the character 0 to 255 of its value,
        // which undoes the single-byte branch of Encode.
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes.front()));
        bytes.remove_prefix(1);
    }
    return text;
}
