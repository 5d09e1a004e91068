// The message band on real rendered strips: sizes, colours, centring and scrolling of the
// text, mirroring, an empty text, and the band of a 1280x720 frame, written to PNG files to be
// looked at.
#include "filter/MessageBandColor.h"
#include "filter/MessageBandLayout.h"
#include "filter/MessageOverlay.h"
#include "filter/MessageStripRenderer.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/GdiplusStartup.h"
#include "tests/platform/gdiplus/PictureWriter.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using filter::kMessageStripWidth;

const wchar_t kShort[] = L"Back in five minutes";
const wchar_t kLong[]
    = L"Tarnwick Webcam: today's meeting moves to room 4 at half past two, bring the quarterly "
      L"figures and the draft of the new brochure, and please mute your microphone when you "
      L"are not speaking";

class MessageStripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&m_token, &input, nullptr), Gdiplus::Ok);
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(m_token); }

    static filter::RenderedMessage Render(
        const wchar_t* text, int32_t colorIndex, int32_t width, int32_t height)
    {
        return filter::RenderMessageStrip(text, colorIndex, width, height);
    }

    ULONG_PTR m_token = 0;
};

const uint8_t* StripPixel(const filter::RenderedMessage& m, int32_t x, int32_t row)
{
    return &m.pMessageStrip[size_t(row) * m.messageStride + size_t(x) * 3];
}

// On the blue band (red byte 0) anything with red in it is the white text's ink.
bool IsInk(const uint8_t* pixel)
{
    return pixel[2] > 60;
}

// First and last strip columns with ink in the band rows, or {-1, -1}.
std::pair<int32_t, int32_t> InkColumns(const filter::RenderedMessage& m)
{
    int32_t first = -1, last = -1;
    for (int32_t x = 0; x < kMessageStripWidth; ++x)
        for (int32_t row = 0; row < m.messageBandHeight; ++row)
            if (IsInk(StripPixel(m, x, row))) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

struct Frame {
    int32_t width, height;
    std::vector<uint8_t> bytes;
    Frame(int32_t w, int32_t h)
        : width(w)
        , height(h)
        , bytes(size_t(w) * h * 3)
    {
        // A soft gradient standing in for the camera picture.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t* p = &bytes[(size_t(y) * w + x) * 3];
                p[0] = uint8_t(90 + 100 * y / h), p[1] = uint8_t(140 + 60 * x / w),
                p[2] = uint8_t(60 + 40 * y / h);
            }
    }
    std::vector<uint8_t> Row(int32_t y) const
    {
        const auto begin = bytes.begin() + ptrdiff_t(y) * width * 3;
        return {begin, begin + ptrdiff_t(width) * 3};
    }
};

void Overlay(Frame& frame, filter::RenderedMessage& m, bool show, bool mirror, int32_t colorIndex)
{
    m.messageBandHeight = filter::OverlayMessageBand(frame.bytes.data(), frame.width, frame.height,
        m.pMessageStrip.get(), m.messageStride, m.messageBandHeight, m.messageTextWidth, m.messageScrollPos,
        m.messageScrolling, {show, mirror, colorIndex, {}});
}

TEST_F(MessageStripTest, BandFollowsTheFrameSize)
{
    struct {
        int32_t width, height, band, step;
    } rows[] = {{320, 240, 19, 1}, {640, 480, 38, 1}, {1280, 720, 57, 3}, {1920, 1080, 86, 4}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.height);
        const auto m = Render(kShort, 1, r.width, r.height);
        ASSERT_TRUE(m.pMessageStrip);
        EXPECT_EQ(m.messageBandHeight, r.band);
        EXPECT_EQ(m.messageStride, kMessageStripWidth * 3);
        EXPECT_EQ(m.messageScrollStep, r.step);
        // The band rows carry the band colour across the whole strip; the rows below are never
        // filled and never shown.
        const uint8_t blue[3] = {200, 0, 0}, black[3] = {0, 0, 0};
        EXPECT_TRUE(std::equal(blue, blue + 3, StripPixel(m, kMessageStripWidth - 1, r.band - 1)));
        EXPECT_TRUE(std::equal(black, black + 3, StripPixel(m, kMessageStripWidth - 1, r.band)));
        // The text fills a good part of the band's height.
        int32_t inkRows = 0;
        for (int32_t row = 0; row < r.band; ++row)
            for (int32_t x = 0; x < r.width; ++x)
                if (IsInk(StripPixel(m, x, row))) {
                    ++inkRows;
                    break;
                }
        EXPECT_GT(inkRows, r.band / 2);
    }
}

TEST_F(MessageStripTest, ColourIndexChoosesTheBand)
{
    struct {
        int32_t index;
        uint8_t blue, green, red;
    } rows[] = {{1, 200, 0, 0}, {2, 0, 0, 200}, {3, 0, 0, 0}, {0, 0, 0, 0}, {-7, 0, 0, 0}};
    for (const auto& r : rows) {
        auto m = Render(kShort, r.index, 640, 480);
        Frame frame(640, 480);
        Overlay(frame, m, true, false, r.index);
        const uint8_t* corner = &frame.bytes[0];
        EXPECT_EQ(corner[0], r.blue) << r.index;
        EXPECT_EQ(corner[1], r.green) << r.index;
        EXPECT_EQ(corner[2], r.red) << r.index;
    }
}

// A text narrower than the frame stands still at (W - width) / 2, its ink inside the
// measured width; a wider one scrolls from column 0.
TEST_F(MessageStripTest, ShortTextIsCentredLongTextScrolls)
{
    const auto centred = Render(kShort, 1, 1280, 720);
    EXPECT_FALSE(centred.messageScrolling);
    EXPECT_GT(centred.messageTextWidth, 200);
    EXPECT_EQ(centred.messageScrollPos, (1280 - centred.messageTextWidth) / 2);
    const auto [first, last] = InkColumns(centred);
    EXPECT_GE(first, centred.messageScrollPos);
    EXPECT_LE(last, centred.messageScrollPos + centred.messageTextWidth);
    EXPECT_LT(first - centred.messageScrollPos, 8);
    EXPECT_LT(centred.messageScrollPos + centred.messageTextWidth - last, 8);

    const auto scrolling = Render(kLong, 1, 1280, 720);
    EXPECT_TRUE(scrolling.messageScrolling);
    EXPECT_GE(scrolling.messageTextWidth, 1280);
    EXPECT_EQ(scrolling.messageScrollPos, 0);
    EXPECT_LT(InkColumns(scrolling).first, 8);
}

// The band moves left by the step each frame and repeats after the measured width; a text
// wider than the strip only ever reads the strip's own columns.
TEST_F(MessageStripTest, ScrollingTextMovesLeftAndRepeats)
{
    for (const int32_t height : {720, 1080}) {
        auto m = Render(kLong, 1, 1280, height);
        ASSERT_TRUE(m.messageScrolling);
        Frame before(1280, height);
        Overlay(before, m, true, false, 1);
        m.messageScrollPos
            = filter::StepMessageScroll(m.messageScrollPos, m.messageScrollStep, m.messageTextWidth);
        Frame after(1280, height);
        Overlay(after, m, true, false, 1);
        const int32_t step = m.messageScrollStep * 3;
        const auto a = before.Row(m.messageBandHeight / 2), b = after.Row(m.messageBandHeight / 2);
        EXPECT_TRUE(std::equal(b.begin(), b.end() - step, a.begin() + step));

        // Run the text once round: the band shows the start again.
        for (int32_t i = 0; i < m.messageTextWidth; ++i) {
            m.messageScrollPos
                = filter::StepMessageScroll(m.messageScrollPos, m.messageScrollStep, m.messageTextWidth);
            Overlay(after, m, true, false, 1);
        }
        EXPECT_EQ(m.messageScrollPos, m.messageScrollStep * (m.messageTextWidth + 1) % m.messageTextWidth);
    }
}

TEST_F(MessageStripTest, MirroredBandReadsBackwards)
{
    auto m = Render(kShort, 2, 640, 480);
    Frame plain(640, 480), mirrored(640, 480);
    Overlay(plain, m, true, false, 2);
    Overlay(mirrored, m, true, true, 2);
    int32_t differingRows = 0;
    for (int32_t y = 0; y < m.messageBandHeight; ++y) {
        auto row = plain.Row(y);
        const auto reflected = mirrored.Row(y);
        differingRows += row != reflected;
        for (int32_t x = 0; x < plain.width; ++x)
            ASSERT_TRUE(std::equal(
                &row[size_t(x) * 3], &row[size_t(x) * 3] + 3, &reflected[size_t(plain.width - 1 - x) * 3]));
    }
    EXPECT_GT(differingRows, m.messageBandHeight / 2);
    EXPECT_EQ(plain.Row(m.messageBandHeight), mirrored.Row(m.messageBandHeight));
}

// An empty or missing text is reported, so the band can stay hidden until the next message;
// a hidden band draws nothing and keeps no rows.
TEST_F(MessageStripTest, EmptyTextHidesTheBand)
{
    auto m = Render(L"", 1, 640, 480);
    EXPECT_TRUE(m.emptyText);
    EXPECT_EQ(InkColumns(m).first, -1);
    EXPECT_TRUE(Render(nullptr, 1, 640, 480).emptyText);
    EXPECT_FALSE(Render(kShort, 1, 640, 480).emptyText);
    Frame frame(640, 480);
    const auto untouched = frame.bytes;
    Overlay(frame, m, false, false, 1);
    EXPECT_EQ(m.messageBandHeight, 0);
    EXPECT_EQ(frame.bytes, untouched);
}

// Frames too small for a band and frames wider than the strip render and overlay safely;
// past the strip's 5000 columns the band shows its plain colour.
TEST_F(MessageStripTest, TinyAndVeryWideFramesStayInsideTheStrip)
{
    struct {
        int32_t width, height;
    } rows[] = {{1, 1}, {7, 12}, {6000, 30}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.width);
        for (const wchar_t* text : {kShort, kLong}) {
            auto m = Render(text, 1, r.width, r.height);
            Frame frame(r.width, r.height);
            for (int i = 0; i < 3; ++i) {
                if (m.messageScrolling)
                    m.messageScrollPos = filter::StepMessageScroll(
                        m.messageScrollPos, m.messageScrollStep, m.messageTextWidth);
                Overlay(frame, m, true, i == 1, 1);
            }
        }
    }
    auto m = Render(kShort, 1, 6000, 30);
    Frame frame(6000, 30);
    Overlay(frame, m, true, false, 1);
    ASSERT_GT(m.messageBandHeight, 0);
    for (int32_t x = kMessageStripWidth; x < frame.width; ++x) {
        const uint8_t* p = &frame.bytes[size_t(x) * 3];
        ASSERT_TRUE(p[0] == 200 && p[1] == 0 && p[2] == 0) << x;
    }
}

// The strip as the drawing calls make it when given the whole of text at x = 0, and the width
// they measure for it.
std::pair<std::vector<uint8_t>, float> DrawnWhole(const std::wstring& text, int32_t width, int32_t height)
{
    const filter::MessageBandSize size = filter::MeasureMessageBand(width, height);
    Gdiplus::Bitmap strip(kMessageStripWidth, size.stripHeight, Gdiplus::PixelFormat24bppRGB);
    Gdiplus::Graphics graphics(&strip);
    const Gdiplus::FontFamily family(filter::kMessageFontFamily);
    const Gdiplus::Font font(&family, size.emSize, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    const Gdiplus::SolidBrush band(Gdiplus::Color(255, 0, 0, 200));
    const Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    Gdiplus::RectF box;
    graphics.MeasureString(text.c_str(), INT(text.size()), &font, Gdiplus::PointF(0, 0), &box);
    graphics.FillRectangle(&band, 0, 0, kMessageStripWidth, size.messageBandHeight);
    graphics.DrawString(text.c_str(), INT(text.size()), &font, Gdiplus::PointF(0, 0), nullptr, &white);
    Gdiplus::BitmapData data;
    const Gdiplus::Rect whole(0, 0, kMessageStripWidth, size.stripHeight);
    EXPECT_EQ(
        strip.LockBits(&whole, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat24bppRGB, &data), Gdiplus::Ok);
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < size.stripHeight; ++y) {
        const auto* row = static_cast<const uint8_t*>(data.Scan0) + ptrdiff_t(data.Stride) * y;
        pixels.insert(pixels.end(), row, row + kMessageStripWidth * 3);
    }
    strip.UnlockBits(&data);
    return {pixels, box.Width};
}

// Only what the strip can show is laid out, so a message of any length renders at a bounded
// cost, and the strip holds exactly what drawing the whole text gives.
TEST_F(MessageStripTest, HugeTextsDrawWhatTheWholeTextDraws)
{
    std::wstring wider; // some three strips wide
    while (wider.size() < 800)
        wider += kLong;
    wider.resize(800);
    std::wstring huge = wider;
    while (huge.size() < 1000000)
        huge += kShort;
    struct Case {
        const std::wstring& text;
        const std::wstring& drawn; // drawn whole, it gives the same strip
    };
    const std::wstring longText = kLong;
    for (const Case& c : {Case {longText, longText}, Case {wider, wider}, Case {huge, wider}}) {
        SCOPED_TRACE(c.text.size());
        const auto [expected, measured] = DrawnWhole(c.drawn, 640, 480);
        const auto m = Render(c.text.c_str(), 1, 640, 480);
        ASSERT_TRUE(m.pMessageStrip);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), m.pMessageStrip.get()));
        EXPECT_TRUE(m.messageScrolling);
        if (measured < kMessageStripWidth)
            EXPECT_EQ(m.messageTextWidth, int32_t(measured));
        else
            EXPECT_GT(m.messageTextWidth, kMessageStripWidth);
    }
}

void WritePng(const Frame& frame, const std::string& path)
{
    // The frame is bottom-up blue, green, red; the PNG top-down red, green, blue.
    std::vector<uint8_t> rgb(frame.bytes.size());
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x) {
            const uint8_t* s = &frame.bytes[(size_t(frame.height - 1 - y) * frame.width + x) * 3];
            uint8_t* d = &rgb[(size_t(y) * frame.width + x) * 3];
            d[0] = s[2], d[1] = s[1], d[2] = s[0];
        }
    testpictures::WriteFile(
        path, testpictures::Png(frame.width, frame.height, testpictures::PngKind::Rgb, rgb));
}

// At 1280x720 the band covers the bottom rows only, holds the white text on the blue band
// colour (every band pixel lies between the two) and leaves the picture above untouched. The
// frames are written to TW_PICTURE_DIR (under the build folder) to be looked at.
TEST_F(MessageStripTest, BandAt1280x720ShowsTheTextOnlyInTheBandRows)
{
    std::filesystem::create_directories(TW_PICTURE_DIR);
    const filter::BandColor blue = filter::MessageBandColor(1);
    for (const auto& [text, name] :
        {std::pair {kShort, "message_band_short.png"}, {kLong, "message_band_long.png"}}) {
        SCOPED_TRACE(name);
        auto m = Render(text, 1, 1280, 720);
        const Frame original(1280, 720);
        Frame frame = original;
        for (int i = 0; i < 40 && m.messageScrolling; ++i)
            m.messageScrollPos
                = filter::StepMessageScroll(m.messageScrollPos, m.messageScrollStep, m.messageTextWidth);
        Overlay(frame, m, true, false, 1);
        WritePng(frame, std::string(TW_PICTURE_DIR) + "/" + name);

        ASSERT_EQ(m.messageBandHeight, 57);
        size_t ink = 0;
        int32_t firstInk = frame.width, lastInk = -1;
        for (int32_t y = 0; y < m.messageBandHeight; ++y)
            for (int32_t x = 0; x < frame.width; ++x) {
                const uint8_t* p = &frame.bytes[(size_t(y) * frame.width + x) * 3];
                // Anti-aliased white on blue: red and green rise together, blue never falls.
                ASSERT_EQ(p[1], p[2]) << x << "," << y;
                ASSERT_GE(p[0], blue.blue) << x << "," << y;
                if (IsInk(p)) {
                    ++ink;
                    firstInk = std::min(firstInk, x);
                    lastInk = std::max(lastInk, x);
                }
            }
        EXPECT_GT(ink, 1000u) << "the text shows";
        if (m.messageScrolling) {
            EXPECT_LT(firstInk, 40);
            EXPECT_GT(lastInk, frame.width - 40) << "a scrolling text fills the band";
        } else {
            // A centred text: as much room on either side.
            EXPECT_NEAR(firstInk, frame.width - 1 - lastInk, 8);
        }
        for (int32_t y = m.messageBandHeight; y < frame.height; ++y)
            ASSERT_EQ(frame.Row(y), original.Row(y)) << "row " << y << " lies above the band";
    }
}

// Texts of other scripts are shaped over the fonts fontconfig picks for them: their ink stands
// centred within the shaped width, and a text wider than the frame scrolls with that width
// as its period. The bands are written to TW_PICTURE_DIR to be looked at.
TEST_F(MessageStripTest, BandOfEveryScriptFollowsItsShapedWidth)
{
    std::filesystem::create_directories(TW_PICTURE_DIR);
    const std::wstring mixed
        = L"Gr\u00fc\u00dfe \u2014 \u041f\u0440\u0438\u0432\u0435\u0442 \u4f60\u597d \u20ac "
          L"\u0645\u0631\u062d\u0628\u0627 \u05e9\u05dc\u05d5\u05dd "
          L"\u0928\u092e\u0938\u094d\u0924\u0947 \U0001F600 Cafe\u0301";
    const struct {
        std::wstring text;
        const char* name;
    } rows[] = {
        {L"\u4eca\u5929\u7684\u4f1a\u8bae\u6539\u5728\u56db\u53f7\u623f\u95f4", "message_band_chinese.png"},
        {L"\u0627\u0644\u0627\u062c\u062a\u0645\u0627\u0639 \u0641\u064a "
         L"\u0627\u0644\u063a\u0631\u0641\u0629 "
         L"\u0631\u0642\u0645 \u0664",
            "message_band_arabic.png"},
        {L"\u0906\u091c \u0915\u0940 \u092c\u0948\u0920\u0915 \u0915\u092e\u0930\u093e \u091a\u093e\u0930 "
         L"\u092e\u0947\u0902",
            "message_band_devanagari.png"},
        {mixed, "message_band_mixed.png"},
        {mixed + L" \u2014 " + mixed, "message_band_mixed_scrolling.png"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto m = Render(r.text.c_str(), 1, 1280, 720);
        ASSERT_TRUE(m.pMessageStrip);
        const auto [wholeStrip, shapedWidth] = DrawnWhole(r.text, 1280, 720);
        EXPECT_EQ(m.messageTextWidth, int32_t(shapedWidth));
        const auto [first, last] = InkColumns(m);
        ASSERT_GE(first, 0);
        EXPECT_GE(first, m.messageScrollPos);
        EXPECT_LE(last, m.messageScrollPos + m.messageTextWidth);
        EXPECT_LT(first - m.messageScrollPos, 8);
        EXPECT_LT(m.messageScrollPos + m.messageTextWidth - last, 8);
        if (m.messageScrolling) {
            EXPECT_EQ(m.messageScrollPos, 0);
            EXPECT_EQ(filter::StepMessageScroll(m.messageTextWidth - 1, 1, m.messageTextWidth), 0)
                << "the text repeats after its shaped width";
        } else {
            EXPECT_EQ(m.messageScrollPos, (1280 - m.messageTextWidth) / 2);
        }
        Frame frame(1280, 720);
        Overlay(frame, m, true, false, 1);
        WritePng(frame, std::string(TW_PICTURE_DIR) + "/" + r.name);
    }
}

} // namespace
