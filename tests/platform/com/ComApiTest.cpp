/*
 * Checks the string, GUID-text and task-memory helpers against what callers rely on. A BSTR keeps
 * its byte length in the four bytes before its characters and ends in a terminator. GUID text
 * round-trips only in the braced 38-character form. Task memory keeps its contents when it grows.
 */
#include "platform/com/ComApi.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(Bstr, CarriesItsLengthAndTerminator)
{
    BSTR text = SysAllocString(L"Virtual Camera");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 14u);
    uint32_t prefix;
    // The prefix counts bytes, not characters: 14 characters of wchar_t.
    std::memcpy(&prefix, reinterpret_cast<const char*>(text) - 4, 4);
    EXPECT_EQ(prefix, 14 * sizeof(wchar_t));
    EXPECT_STREQ(text, L"Virtual Camera");
    SysFreeString(text);

    // Embedded zeros count; a NULL source gives zeroed characters.
    BSTR embedded = SysAllocStringLen(L"a\0b", 3);
    EXPECT_EQ(SysStringLen(embedded), 3u);
    EXPECT_EQ(embedded[2], L'b');
    // Even with embedded zeros, a terminator follows the given length.
    EXPECT_EQ(embedded[3], L'\0');
    SysFreeString(embedded);
    BSTR blank = SysAllocStringLen(nullptr, 2);
    EXPECT_EQ(std::wmemcmp(blank, L"\0\0", 3), 0);
    SysFreeString(blank);

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(GuidText, RoundTripsAndRejectsOtherForms)
{
    const CLSID keying {0x8B498501, 0x1218, 0x11CF, {0xAD, 0xC4, 0x00, 0xA0, 0xD1, 0x00, 0x04, 0x1B}};
    wchar_t text[39];
    // A capacity of 38 leaves no room for the terminator, so nothing is written and 0 is returned.
    // With 39 the call returns the count including the terminator.
    EXPECT_EQ(StringFromGUID2(keying, text, 38), 0);
    ASSERT_EQ(StringFromGUID2(keying, text, 39), 39);
    EXPECT_STREQ(text, L"{8B498501-1218-11CF-ADC4-00A0D100041B}");

    CLSID parsed {};
    // Lowercase hex parses to the same id.
    ASSERT_EQ(CLSIDFromString(L"{8b498501-1218-11cf-adc4-00a0d100041b}", &parsed), S_OK);
    EXPECT_EQ(parsed, keying);
    // Rejected in order: empty, unbraced, one digit short, one digit extra, a wrong separator, a
    // non-hex digit.
    for (const wchar_t* bad : {L"", L"8B498501-1218-11CF-ADC4-00A0D100041B",
             L"{8B498501-1218-11CF-ADC4-00A0D100041}", L"{8B498501-1218-11CF-ADC4-00A0D100041BB}",
             L"{8B498501-1218-11CF+ADC4-00A0D100041B}", L"{8B49850G-1218-11CF-ADC4-00A0D100041B}"})
        EXPECT_EQ(CLSIDFromString(bad, &parsed), E_INVALIDARG) << bad;
    EXPECT_EQ(CLSIDFromString(nullptr, &parsed), E_INVALIDARG);
}

TEST(TaskMemory, GrowsAndFrees)
{
    auto* block = static_cast<char*>(CoTaskMemAlloc(4));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abc", 4);
    // Growing to 1 << 20 bytes keeps the first bytes.
    block = static_cast<char*>(CoTaskMemRealloc(block, 1 << 20));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "abc");
    CoTaskMemFree(block);
    CoTaskMemFree(nullptr);
    // A zero-byte request still returns a non-null block that must be freed.
    void* empty = CoTaskMemAlloc(0);
    EXPECT_NE(empty, nullptr);
    CoTaskMemFree(empty);
}

} // namespace
