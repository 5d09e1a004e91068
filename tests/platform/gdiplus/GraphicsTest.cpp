/*
 * Tests drawing by reading back exact pixels. Pixels copies a bitmap as packed 24-bit rows, and
 * InkOf reduces those rows to the bounding box of non-black pixels plus a flag for anti-aliased
 * greys. Each GraphicsTest runs inside a GdiplusSession, so the library is started before it and
 * shut down after it. The tests cover clipped fills, text staying inside its measured width, emoji
 * and surrogate pairs, em size in pixels, font resolution and its failures, and text drawn past
 * the bitmap edges.
 */
#include "GdiplusSession.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Gdiplus;

namespace {

// Every pixel of a 24-bit bitmap, blue, green, red, rows top first, without row padding.
std::vector<BYTE> Pixels(Bitmap& bitmap)
{
    // A null rectangle locks the whole bitmap. Each row keeps only Width * 3 bytes, so any padding
    // up to Stride is dropped: a 6-pixel row gives 18 bytes.
    BitmapData data;
    EXPECT_EQ(bitmap.LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &data), Ok);
    std::vector<BYTE> out;
    for (UINT y = 0; y < data.Height; ++y) {
        const auto* row = static_cast<const BYTE*>(data.Scan0) + y * data.Stride;
        out.insert(out.end(), row, row + data.Width * 3);
    }
    bitmap.UnlockBits(&data);
    return out;
}

// Columns and rows that carry any ink on a black bitmap.
struct Ink {
    // The bounds start inverted, so the first inked pixel sets all four. Right stays -1 while
    // nothing is inked, which is what Any tests.
    int left = INT32_MAX, right = -1, top = INT32_MAX, bottom = -1;
    bool greys = false; // some pixel between black and white: anti-aliased

    bool Any() const { return right >= 0; }
};

Ink InkOf(Bitmap& bitmap)
{
    const std::vector<BYTE> pixels = Pixels(bitmap);
    const int width = INT(bitmap.GetWidth());
    Ink ink;
    for (size_t i = 0; i < pixels.size(); i += 3) {
        // Only the blue byte decides ink, so a pixel with blue 0 counts as blank even if its red
        // or green is set.
        if (pixels[i] == 0)
            continue;
        // Byte index divided by 3 is the pixel number. With width 400, i = 1203 is pixel 401, so x
        // = 1 and y = 1.
        const int x = int(i / 3) % width;
        const int y = int(i / 3) / width;
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
        ink.greys = ink.greys || pixels[i] != 255;
    }
    return ink;
}

const SolidBrush kWhite(Color(255, 255, 255, 255));

using GraphicsTest = GdiplusSession;

// Fills a black 6 x 4 bitmap with rectangles that overhang its edges or have fractional or
// negative origins. Only the covered pixels change, the half-transparent red blends with the black
// beneath it, and a null brush is refused.
TEST_F(GraphicsTest, FillRectangleColoursTheAreaCutToTheBitmap)
{
    Bitmap bitmap(6, 4, PixelFormat24bppRGB);
    Graphics graphics(&bitmap);
    const SolidBrush blue(Color(255, 0, 0, 200));
    ASSERT_EQ(graphics.FillRectangle(&blue, 1, 1, 2, 2), Ok);
    ASSERT_EQ(graphics.FillRectangle(&kWhite, RectF(3.6f, -5.0f, 100.0f, 6.4f)), Ok);
    const SolidBrush halfRed(Color(128, 255, 0, 0));
    ASSERT_EQ(graphics.FillRectangle(&halfRed, Rect(-2, 3, 3, 9)), Ok);

    // Rows top first; per pixel blue, green, red.
    const std::vector<BYTE> expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 0,
        0, 0, 200, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Pixels(bitmap), expected);
    EXPECT_EQ(graphics.FillRectangle(nullptr, 0, 0, 1, 1), InvalidParameter);
}

TEST_F(GraphicsTest, TextMeasuredWideDrawnAtXStaysWithinXToXPlusWidth)
{
    FontFamily family(L"Arial");
    // 38 * 0.8 = 30.4 pixels, the em size the other tests write as a literal.
    Font font(&family, 38 * 0.8f, FontStyleBold, UnitPixel);
    ASSERT_TRUE(font.IsAvailable());
    const wchar_t* texts[]
        = {L"Hello, World!", L"j", L"W", L"fff", L"\u00c4rger \u00fcber \u00ff", L"Tarnwick 1920",
            L"\u0645\u0631\u062d\u0628\u0627 \u4f60\u597d", L"\u0928\u092e\u0938\u094d\u0924\u0947 x\u0301"};
    for (const wchar_t* text : texts) {
        for (int x : {0, 37}) {
            SCOPED_TRACE(testing::Message() << "x " << x << " text length " << wcslen(text));
            Bitmap strip(400, 48, PixelFormat24bppRGB);
            Graphics graphics(&strip);
            RectF box;
            ASSERT_EQ(graphics.MeasureString(text, -1, &font, PointF(0, 0), &box), Ok);
            ASSERT_GT(box.Width, 0);
            // The width must be whole, so truncating it with INT in the bound below loses no
            // column.
            EXPECT_EQ(box.Width, REAL(INT(box.Width))) << "whole pixels, so truncating loses nothing";
            ASSERT_EQ(graphics.DrawString(text, -1, &font, PointF(REAL(x), 0), nullptr, &kWhite), Ok);
            const Ink ink = InkOf(strip);
            ASSERT_TRUE(ink.Any());
            EXPECT_GE(ink.left, x);
            // For x = 37 and a measured width of 100, the rightmost inked column must be 136 or
            // less.
            EXPECT_LT(ink.right, x + INT(box.Width));
            EXPECT_LT(ink.bottom, INT(box.Height));
            EXPECT_TRUE(ink.greys) << "edges are anti-aliased";
        }
    }
}

// An emoji keeps its own colours whatever the brush; a text that holds surrogate pairs (from
// UTF-16) draws the characters they stand for.
TEST_F(GraphicsTest, EmojiKeepTheirColoursAndSurrogatePairsJoin)
{
    FontFamily family(L"Arial");
    Font font(&family, 30.4f, FontStyleBold, UnitPixel);
    Bitmap direct(60, 48, PixelFormat24bppRGB);
    Bitmap paired(60, 48, PixelFormat24bppRGB);
    // One string is the emoji as a wide literal and the other spells out the pair as WCHAR units.
    // Identical pixels show that the pair is joined into one character.
    Graphics(&direct).DrawString(L"\U0001F600", -1, &font, PointF(4, 4), nullptr, &kWhite);
    const WCHAR pair[] = {0xD83D, 0xDE00, 0};
    Graphics(&paired).DrawString(pair, -1, &font, PointF(4, 4), nullptr, &kWhite);
    const std::vector<BYTE> pixels = Pixels(direct);
    EXPECT_EQ(pixels, Pixels(paired));
    bool coloured = false;
    // A pixel whose blue and red bytes differ is not grey, so a colour glyph was drawn. The check
    // is waived when the colour emoji family is not available.
    for (size_t i = 0; i < pixels.size(); i += 3)
        coloured = coloured || pixels[i] != pixels[i + 2];
    EXPECT_TRUE(coloured || !FontFamily(L"Noto Color Emoji").IsAvailable());
    EXPECT_TRUE(InkOf(direct).Any());
}

TEST_F(GraphicsTest, EmSizeIsInPixelsAndLengthLimitsTheText)
{
    FontFamily family(L"Arial");
    Font big(&family, 100, FontStyleBold, UnitPixel);
    Bitmap bitmap(200, 150, PixelFormat24bppRGB);
    Graphics graphics(&bitmap);
    // A length of 1 draws only the first H, so the ink height is one capital at a 100-pixel em.
    ASSERT_EQ(graphics.DrawString(L"HHH", 1, &big, PointF(10, 0), nullptr, &kWhite), Ok);
    const Ink ink = InkOf(bitmap);
    // The capitals of Liberation Sans Bold stand 0.688 em tall.
    EXPECT_NEAR(ink.bottom - ink.top + 1, 69, 1);
    RectF one;
    RectF three;
    graphics.MeasureString(L"HHH", 1, &big, PointF(0, 0), &one);
    graphics.MeasureString(L"HHH", 3, &big, PointF(0, 0), &three);
    EXPECT_NEAR(three.Width, 3 * one.Width, 3);
    EXPECT_NEAR(one.Height, 115, 2); // the font's line height, 1.149 em
}

TEST_F(GraphicsTest, ArialBoldIsLiberationSansBold)
{
    // Returns the measured width together with every pixel, so two fonts compare equal only if
    // both their metrics and their rendering match.
    auto render = [](const wchar_t* familyName, INT style) {
        FontFamily family(familyName);
        Font font(&family, 30.4f, style, UnitPixel);
        Bitmap strip(300, 48, PixelFormat24bppRGB);
        Graphics graphics(&strip);
        RectF box;
        graphics.MeasureString(L"Tarnwick Webcam", -1, &font, PointF(0, 0), &box);
        graphics.DrawString(L"Tarnwick Webcam", -1, &font, PointF(3, 2), nullptr, &kWhite);
        return std::pair(box.Width, Pixels(strip));
    };
    const auto arialBold = render(L"Arial", FontStyleBold);
    EXPECT_EQ(arialBold, render(L"Liberation Sans", FontStyleBold));
    EXPECT_NE(arialBold, render(L"Liberation Sans", FontStyleRegular));
    EXPECT_NE(arialBold, render(L"DejaVu Sans", FontStyleBold));
}

TEST_F(GraphicsTest, FamilyThatResolvesToNothingMakesNoFontAndDrawsNothing)
{
    FontFamily family(L"No Such Family Tarnwick");
    EXPECT_EQ(family.GetLastStatus(), FontFamilyNotFound);
    EXPECT_FALSE(family.IsAvailable());
    Font font(&family, 30.4f, FontStyleBold, UnitPixel);
    EXPECT_FALSE(font.IsAvailable());
    EXPECT_NE(font.GetLastStatus(), Ok);

    Bitmap strip(100, 20, PixelFormat24bppRGB);
    Graphics graphics(&strip);
    // The box starts non-zero, so the check below shows that a failed MeasureString sets its width
    // to 0.
    RectF box(1, 2, 3, 4);
    EXPECT_NE(graphics.MeasureString(L"text", -1, &font, PointF(0, 0), &box), Ok);
    EXPECT_EQ(box.Width, 0);
    EXPECT_NE(graphics.DrawString(L"text", -1, &font, PointF(0, 0), nullptr, &kWhite), Ok);
    EXPECT_FALSE(InkOf(strip).Any());

    FontFamily arial(L"Arial");
    // Zero and negative pixel sizes make no font, and neither does a 12-point size.
    for (auto [size, unit] : {std::pair {0.0f, UnitPixel}, {-3.0f, UnitPixel}, {12.0f, UnitPoint}})
        EXPECT_FALSE(Font(&arial, size, FontStyleBold, unit).IsAvailable());
}

TEST_F(GraphicsTest, TextBeyondTheBitmapIsCut)
{
    FontFamily family(L"Arial");
    Font font(&family, 30.4f, FontStyleBold, UnitPixel);
    // The strip is far smaller than the text. Origins above, left of and far beyond the strip must
    // all return Ok and draw only the overlapping part.
    Bitmap strip(50, 10, PixelFormat24bppRGB);
    Graphics graphics(&strip);
    EXPECT_EQ(
        graphics.DrawString(L"a text far wider than the strip", -1, &font, PointF(20, -8), nullptr, &kWhite),
        Ok);
    EXPECT_EQ(graphics.DrawString(L"cut on the left", -1, &font, PointF(-100, 5), nullptr, &kWhite), Ok);
    EXPECT_TRUE(InkOf(strip).Any());
    EXPECT_EQ(graphics.DrawString(L"far away", -1, &font, PointF(1e9f, 1e9f), nullptr, &kWhite), Ok);
}

} // namespace
