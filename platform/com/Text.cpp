/*
 * Converts between wide text and UTF-8 and folds ASCII case. ToUtf8 encodes each wchar_t as a
 * single code point, so values outside the Unicode scalar range, surrogates included, become
 * U+FFFD. FromUtf8 and IsValidUtf8 both walk the bytes through DecodeOne, which consumes one
 * sequence and reports whether it was valid; FromUtf8 substitutes U+FFFD and carries on, while
 * IsValidUtf8 stops at the first fault.
 */
#include "platform/com/Text.h"

namespace platform {

namespace {

// Decodes one UTF-8 sequence at text[i]; advances i. Gives kReplacementCharacter (and false through
// valid) for an invalid or overlong sequence, a surrogate or a value past U+10FFFF.
char32_t DecodeOne(std::string_view text, size_t& i, bool& valid)
{
    const auto lead = static_cast<unsigned char>(text[i++]);
    valid = true;
    if (lead < 0x80)
        return lead;
    int length;
    char32_t value;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        // length counts continuation bytes; minimum rejects overlong forms, so C0 80 decodes to 0,
        // below 0x80, and is refused.
        length = 1, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3, value = lead & 0x07, minimum = 0x10000;
    } else {
        valid = false;
        return kReplacementCharacter;
    }
    for (int k = 0; k < length; ++k) {
        // A missing or non-continuation byte is left unconsumed and read as the next lead: E2 41
        // gives U+FFFD, then 'A'.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            valid = false;
            return kReplacementCharacter;
        }
        // For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        value = (value << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    // Leads F5 to F7 pass the four-byte mask but yield values past U+10FFFF, which are caught
    // here.
    if (value < minimum || !IsUnicodeScalar(value)) {
        valid = false;
        return kReplacementCharacter;
    }
    return value;
}

} // namespace

std::string ToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wide : text) {
        auto c = static_cast<char32_t>(wide);
        if (!IsUnicodeScalar(c))
            c = kReplacementCharacter;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring FromUtf8(std::string_view text)
{
    std::wstring out;
    // Each decode consumes at least one byte, so the output never has more characters than text
    // has bytes.
    out.reserve(text.size());
    bool valid;
    for (size_t i = 0; i < text.size();)
        out += static_cast<wchar_t>(DecodeOne(text, i, valid));
    return out;
}

bool IsValidUtf8(std::string_view text)
{
    bool valid = true;
    for (size_t i = 0; i < text.size() && valid;)
        DecodeOne(text, i, valid);
    return valid;
}

std::wstring FoldCase(std::wstring_view text)
{
    std::wstring out(text);
    for (wchar_t& c : out)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return out;
}

} // namespace platform
