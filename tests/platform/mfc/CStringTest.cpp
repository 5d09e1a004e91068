// Text formatting and reading in the "C" locale, whatever locale the process runs in.
#include "platform/mfc/CString.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/IsolatedEnvironment.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <filesystem>

namespace {

// Numbers are written in the C locale's form while the process writes decimal commas.
class CommaLocale {
public:
    // SetCommaLocale works in a fresh temporary directory; whether it found a decimal-comma locale
    // is kept for Set.
    CommaLocale() : m_dir(testsupport::MakeTemporaryDirectory()) { m_set = testsupport::SetCommaLocale(m_dir); }
    ~CommaLocale()
    {
        // LC_NUMERIC goes back to "C" before the directory given to SetCommaLocale is removed.
        std::setlocale(LC_NUMERIC, "C");
        std::filesystem::remove_all(m_dir);
    }
    bool Set() const { return m_set; }

private:
    std::filesystem::path m_dir;
    bool m_set = false;
};

// With the space flag, " % d" writes a space before a positive number and a minus before a
// negative one, after the literal space: 640 gives "  640W", -1 gives " -1W".
TEST(CStringTest, FormatFollowsPrintfInTheCLocale)
{
    CommaLocale locale;
    ASSERT_TRUE(locale.Set()) << "no locale with a decimal comma";
    const struct {
        const wchar_t* format;
        int a;
        int b;
        const wchar_t* expected;
    } cases[] = {
        {L" % dW, % dH", 640, 480, L"  640W,  480H"},
        {L" % dW, % dH", 1920, 1080, L"  1920W,  1080H"},
        {L" % dW, % dH", -1, 0, L" -1W,  0H"},
    };
    for (const auto& c : cases) {
        CString text;
        text.Format(c.format, c.a, c.b);
        EXPECT_EQ(text, c.expected) << c.a;
    }
    CString seconds;
    // The point stays a point although the process locale writes commas.
    seconds.Format(L"%f", 2.0);
    EXPECT_EQ(seconds, L"2.000000");
    EXPECT_DOUBLE_EQ(_wtof(L"1.5"), 1.5);

    // Longer than the first buffer.
    CString longText;
    // Zero-padding 7 to a width of 300 gives exactly 300 characters.
    longText.Format(L"%0300d", 7);
    EXPECT_EQ(longText.GetLength(), 300);
}

TEST(CStringTest, ReadsIntegersAsTheCLibraryDoes)
{
    // Leading blanks are skipped, reading stops at the first non-digit, text with no number gives
    // 0, and values too large clamp to INT_MAX or INT_MIN.
    const struct {
        const wchar_t* text;
        int value;
    } cases[] = {
        {L"  640W", 640}, {L"  480H", 480}, {L"", 0}, {L"W", 0}, {L"-12x", -12}, {L"+7", 7},
        {L"99999999999", INT_MAX}, {L"-99999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_wtoi(c.text), c.value) << CString(c.text).GetString();
}

TEST(CStringTest, SubstringsClampToTheText)
{
    const CString size(L"  640W,  480H");
    const int comma = size.Find(L',');
    // Index 6 follows "  640W", so Left(5) is "  640" and Mid(7) starts at the second pair of
    // spaces.
    EXPECT_EQ(comma, 6);
    EXPECT_EQ(size.Left(comma - 1), L"  640");
    EXPECT_EQ(size.Mid(comma + 1), L"  480H");
    // Counts below zero or starts past the end give an empty string instead of failing.
    EXPECT_EQ(size.Left(-1), L"");
    EXPECT_EQ(size.Mid(99), L"");
    EXPECT_EQ(size.Right(2), L"0H");
    EXPECT_EQ(CString(L"a/b/c.jpg").ReverseFind(L'/'), 3);
    EXPECT_EQ(CString(L"abc").Find(L'x'), -1);
    EXPECT_EQ(CString(L"abc").Find(L"bc", 1), 1);
    CString loaded(L"kept");
    // A string id that loads nothing fails and leaves the current text unchanged.
    EXPECT_FALSE(loaded.LoadString(0xFFFF));
    EXPECT_EQ(loaded, L"kept");
}

} // namespace
