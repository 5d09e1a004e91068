/*
 * Checks the path from profile text to a REFERENCE_TIME: ParseSeconds reads a leading number of
 * seconds, and SecondsToReferenceTime scales it to 100-nanosecond units, truncating toward zero
 * and clamping values that are too large, or infinite as "1e400" parses, to the int64 limits.
 */
#include "filter/EffectTiming.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
} // namespace

TEST(EffectTiming, ProfileTextBecomesTruncatedHundredsOfNanoseconds)
{
    struct Case {
        const wchar_t* text;
        int64_t units;
    };
    const Case cases[] = {
        {L"2.0", 20000000},
        {L"  \t5", 50000000},
        {L"-1.5 seconds", -15000000},
        {L"+0.25", 2500000},
        {L"0.00000019", 1},
        {L"-0.00000019", -1},
        {L"1,5", 10000000},
        {L"1e2", 1000000000},
        {L"0x10", 160000000},
        {L"+-5", 0},
        {L"--5", 0},
        {L"- 5", 0},
        {L"five", 0},
        {L"", 0},
        {L"nan", 0},
        {L"922337203685.4775807", kMax},
        {L"1e300", kMax},
        {L"1e400", kMax},
        {L"inf", kMax},
        {L"-1e400", kMin},
        {L"-922337203685.4775808", kMin},
        {L"1e-400", 0},
        {L"5\u00e9", 50000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(SecondsToReferenceTime(ParseSeconds(c.text)), c.units);
    }
    EXPECT_EQ(ParseSeconds(nullptr), 0.0);
    EXPECT_TRUE(std::isinf(ParseSeconds(L"1e400")));
}
