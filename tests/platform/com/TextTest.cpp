/*
 * Checks the UTF-8 conversions: text with one-, two-, three- and four-byte characters round-trips
 * exactly, and malformed byte sequences fail IsValidUtf8 and decode with U+FFFD in their place.
 */
#include "platform/com/Text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, RoundTripsEveryPlane)
{
    const std::wstring text = L"a\u00e9\u20ac\U0001F600";
    EXPECT_EQ(platform::ToUtf8(text), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(platform::FromUtf8(platform::ToUtf8(text)), text);
}

TEST(Text, InvalidSequencesAreReplacedAndReported)
{
    struct Case {
        const char* bytes;
        bool valid;
    };
    // The invalid cases are a lone lead byte, an overlong form, an encoded surrogate, a code point
    // above U+10FFFF and a byte that never occurs in UTF-8.
    const Case cases[] = {
        {"plain", true},     {"\xC3\xA9", true},      {"\xC3", false},
        {"\xC0\xAF", false}, {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false},
        {"\xFF", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::IsValidUtf8(c.bytes), c.valid) << c.bytes;
        if (!c.valid) {
            EXPECT_NE(platform::FromUtf8(c.bytes).find(L'\uFFFD'), std::wstring::npos);
        }
    }
}

} // namespace
