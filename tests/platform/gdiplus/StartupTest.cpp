/*
 * Checks start and stop bookkeeping without a session fixture. Objects made before any start
 * report GdiplusNotInitialized, and each start returns a distinct token. The library stays usable
 * until every token is shut down, and a repeated shutdown of one token changes nothing. Wrong
 * versions, a null token, and background-thread suppression without an output structure are
 * refused.
 */
#include "platform/gdiplus/Gdiplus.h"

#include <gtest/gtest.h>

using namespace Gdiplus;

namespace {

bool Usable()
{
    return Bitmap(2, 2, PixelFormat24bppRGB).GetLastStatus() == Ok;
}

TEST(GdiplusStartupTest, StartsAreCountedSoEveryStartKeepsTheLibraryUsable)
{
    EXPECT_EQ(Bitmap(2, 2, PixelFormat24bppRGB).GetLastStatus(), GdiplusNotInitialized);
    EXPECT_EQ(FontFamily(L"Arial").GetLastStatus(), GdiplusNotInitialized);

    GdiplusStartupInput input;
    ULONG_PTR first = 0;
    ULONG_PTR second = 0;
    ASSERT_EQ(GdiplusStartup(&first, &input, nullptr), Ok);
    ASSERT_EQ(GdiplusStartup(&second, &input, nullptr), Ok);
    EXPECT_NE(first, second);

    GdiplusShutdown(first);
    EXPECT_TRUE(Usable());
    GdiplusShutdown(first);
    EXPECT_TRUE(Usable()) << "a repeated shutdown ends no other start";
    GdiplusShutdown(second);
    EXPECT_FALSE(Usable());
}

TEST(GdiplusStartupTest, RefusesOtherVersionsAndMissingArguments)
{
    ULONG_PTR token = 0;
    GdiplusStartupInput input;
    input.GdiplusVersion = 2;
    EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), UnsupportedGdiplusVersion);
    input.GdiplusVersion = 1;
    EXPECT_EQ(GdiplusStartup(nullptr, &input, nullptr), InvalidParameter);
    input.SuppressBackgroundThread = TRUE;
    EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), InvalidParameter);
    GdiplusStartupOutput output;
    ASSERT_EQ(GdiplusStartup(&token, &input, &output), Ok);
    ASSERT_NE(output.NotificationHook, nullptr);
    ASSERT_NE(output.NotificationUnhook, nullptr);
    GdiplusShutdown(token);
    EXPECT_FALSE(Usable());
}

} // namespace
