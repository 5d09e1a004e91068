/*
 * Tests GetProfileStringW reading win.ini from the isolated state directory. Get pre-fills its
 * buffer with '?', so the check on buffer[copied] proves a terminator is written right after the
 * returned count. It always passes "2.0" as the default, so a missing entry is easy to tell apart.
 */
#include "platform/com/Profile.h"

#include "tests/support/IsolatedEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

class ProfileTest : public testsupport::IsolatedEnvironment {
protected:
    std::wstring Get(LPCWSTR section, LPCWSTR key, DWORD capacity = 60)
    {
        std::wstring buffer(capacity, L'?');
        const DWORD copied = GetProfileStringW(section, key, L"2.0", buffer.data(), capacity);
        EXPECT_EQ(buffer[copied], L'\0');
        return buffer.substr(0, copied);
    }
};

TEST_F(ProfileTest, MissingFileGivesTheDefault)
{
    EXPECT_EQ(Get(L"Quartz", L"EffectStart"), L"2.0");
}

TEST_F(ProfileTest, ReadsEntriesOfItsSectionOnly)
{
    // Entries before any header and in other sections must be ignored. The Quartz header has
    // blanks, odd case and CRLF endings, and it holds EffectStart twice.
    std::ofstream(StateDirectory() / "win.ini") << "; settings\n"
                                                   "EffectStart=9\n"
                                                   "[Other]\n"
                                                   "EffectStart=8\n"
                                                   "[ quartz ]\r\n"
                                                   "  effectstart = 3.5 \r\n"
                                                   "EffectStart=7\n"
                                                   "EffectLength=\"12.25\"\n"
                                                   "Empty=\n"
                                                   "[Later]\n"
                                                   "Missing=1\n";
    struct Case {
        LPCWSTR key;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"EffectStart", L"3.5"}, // first of the section, names without case, blanks trimmed
        {L"EffectLength", L"12.25"}, // quotes are not part of the value
        {L"Empty", L""}, {L"Missing", L"2.0"}, // in another section
    };
    for (const auto& c : cases)
        EXPECT_EQ(Get(L"Quartz", c.key), c.expected) << c.key;
    // An unknown section also gives the default.
    EXPECT_EQ(Get(L"Nowhere", L"EffectStart"), L"2.0");
    // A capacity of 3 leaves room for two characters and the terminator.
    EXPECT_EQ(Get(L"Quartz", L"EffectLength", 3), L"12"); // truncated to the buffer
}

} // namespace
