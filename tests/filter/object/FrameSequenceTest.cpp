// The frame sequence of the keying filter: frames before any setting, the measurement gate,
// the estimation schedule, the keying set-up, a new frame size and how the setters' values
// reach the next frame.
#include "filter/MessageBandColor.h"
#include "filter/MessageBandLayout.h"
#include "platform/com/ComApi.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/filter/object/KeyingFilterHarness.h"
#include "tests/platform/gdiplus/PictureWriter.h"
#include "tests/support/IsolatedEnvironment.h"
#include "tests/support/filters/TestVideo.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace filtertest;

namespace {

class FrameSequence : public testsupport::IsolatedEnvironment {
protected:
    // Each test gets a 4 by 4 picture of pure blue (RGB 0, 0, 255), so a pixel the keying replaces
    // with background reads as kBlueBgr in the BGR frame.
    void SetUp() override
    {
        IsolatedEnvironment::SetUp();
        m_picture = Root() / "blue.png";
        std::vector<uint8_t> blue;
        for (int i = 0; i < 4 * 4; ++i)
            blue.insert(blue.end(), {0, 0, 255});
        testpictures::WriteFile(m_picture, testpictures::Png(4, 4, testpictures::PngKind::Rgb, blue));
    }

    // What the control application sends a new filter before it runs.
    static void Configure(IIPEffect& effect, const std::wstring& path, const wchar_t* message = L"")
    {
        BSTR picture = SysAllocString(path.c_str());
        BSTR none = SysAllocString(L"");
        BSTR text = SysAllocString(message);
        // An empty fallback string here, where SetPicture passes null instead.
        effect.SetBackground(picture, none, 0, 0, 100, 100, 100);
        effect.SetMessage(text, 1, 1, 0);
        effect.SetKeying(0, 0, 40, 0, 1, 0, 0, 100, 0);
        // The strings are freed right after the calls, so anything the filter needs on a later
        // frame must be its own copy of the text.
        for (BSTR s : {picture, none, text})
            SysFreeString(s);
    }

    // SetBackground with a fresh string of path and no fallback, as the application sends a
    // picture it has chosen.
    static void SetPicture(IIPEffect& effect, const std::wstring& path, uint8_t scroll = 0,
        uint8_t showOnlyBackground = 0, int32_t zoom = 100)
    {
        BSTR picture = SysAllocString(path.c_str());
        effect.SetBackground(picture, nullptr, scroll, showOnlyBackground, zoom, 100, 100);
        SysFreeString(picture);
    }

    static std::wstring Text(const std::filesystem::path& path) { return path.wstring(); }

    platform::MessageBoxRecorder m_boxes;
    std::filesystem::path m_picture;
};

// Blue in the frames' byte order: blue, green, red.
const uint8_t kBlueBgr[3] = {255, 0, 0};

bool PixelIs(const std::vector<uint8_t>& frame, LONG width, LONG x, LONG y, const uint8_t (&bgr)[3])
{
    // Frames are RGB24 rows of width * 3 bytes with no padding, bottom-up, so y 0 is the first row
    // in memory.
    const uint8_t* p = frame.data() + (size_t(y) * width + x) * 3;
    return p[0] == bgr[0] && p[1] == bgr[1] && p[2] == bgr[2];
}

TEST_F(FrameSequence, FramesBeforeAnySettingPassUnchangedAfterOneBox)
{
    KeyingFilterHarness harness(8, 4);
    // With nothing set, the failed background load shows one box, with empty text, over all three
    // frames, and every frame leaves as it came.
    for (int i = 0; i < 3; ++i) {
        auto frame = testfilters::PatternFrame(i, 8, 4);
        ASSERT_EQ(harness.Process(frame), S_OK);
        EXPECT_EQ(frame, testfilters::PatternFrame(i, 8, 4)) << i;
    }
    const auto boxes = m_boxes.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"Could not load Background image");
    EXPECT_EQ(boxes[0].text, L"");
    EXPECT_EQ(harness.Filter().ProcessFrame(nullptr), E_POINTER);
}

TEST_F(FrameSequence, MeasuredFramesLeaveAsCapturedAndStopTheCounter)
{
    KeyingFilterHarness harness(16, 16);
    Configure(harness.Effect(), Text(m_picture), L"Hello");
    auto green = UniformFrame(16, 16, 40, 180, 60);
    auto keyed = green;
    // The first frame after Configure is keyed, giving the reference result for the sixth frame.
    harness.Process(keyed);
    ASSERT_NE(keyed, green);

    IIPEffect& effect = harness.Effect();
    EXPECT_EQ(effect.StartMeasurement(), S_OK);
    const int32_t counter = harness.Filter().m_framesSinceKeyEstimate;
    int32_t out[4] = {-1, -1, -1, -1};
    double reserved = -1;
    // For the five frames of the measurement, GetMeasurement answers S_FALSE and leaves its
    // outputs as they were, and each frame passes unchanged.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(effect.GetMeasurement(&out[0], &out[1], &out[2], &out[3], &reserved), S_FALSE) << i;
        EXPECT_EQ(out[0], -1);
        auto frame = green;
        harness.Process(frame);
        EXPECT_EQ(frame, green) << "frame " << i << " was changed";
    }
    // Measured frames do not advance the key-estimate counter, so the estimation schedule resumes
    // where it stopped.
    EXPECT_EQ(harness.Filter().m_framesSinceKeyEstimate, counter);
    EXPECT_EQ(effect.GetMeasurement(&out[0], &out[1], &out[2], &out[3], &reserved), S_OK);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(reserved, 0.0);

    // The sixth frame is keyed again with the same key and background as the first, so it matches
    // it byte for byte.
    auto sixth = green;
    harness.Process(sixth);
    EXPECT_EQ(sixth, keyed);
}

TEST_F(FrameSequence, KeyColourIsEstimatedFirstThenEvery202ndFrameAndAfterSetKeying)
{
    KeyingFilterHarness harness(16, 16);
    FilterProbe& filter = harness.Filter();
    Configure(harness.Effect(), Text(m_picture));
    const auto greenA = UniformFrame(16, 16, 40, 180, 60);
    const auto greenB = UniformFrame(16, 16, 30, 120, 50);
    auto keyGreen = [&](std::vector<uint8_t> frame) {
        harness.Process(frame);
        return filter.m_keyGreen;
    };
    // Frame 1 estimates the key from greenA, and frames 2 to 202 reuse it even though greenB
    // arrives.
    const double keyA = keyGreen(greenA);
    for (int frame = 2; frame <= 202; ++frame)
        ASSERT_EQ(keyGreen(greenB), keyA) << frame;
    // Frame 203 is the first re-estimate, taken from greenB, and frame 204 keeps it although
    // greenA returns.
    const double keyB = keyGreen(greenB);
    EXPECT_NE(keyB, keyA);
    EXPECT_EQ(keyGreen(greenA), keyB);

    // SetKeying forces a fresh estimate on the next frame, which sees greenA again and so gives
    // keyA.
    harness.Effect().SetKeying(0, 0, 40, 0, 1, 0, 0, 100, 0);
    EXPECT_EQ(keyGreen(greenA), keyA);
}

TEST_F(FrameSequence, PreparationSetsTheBlockSizeAndTheEstimateTheClipMargins)
{
    // The block size is 1 up to width 1000 and 2 at 1001, unless only the background shows. In
    // these rows each margin is half the clipped share of 640 columns: 640 × 0.10 / 2 = 32 and 640
    // × 0.50 / 2 = 160.
    const struct {
        LONG width;
        uint8_t showOnlyBackground;
        int32_t clipLeft, clipRight;
        int32_t blockSize, leftMargin, rightMargin;
    } rows[] = {
        {1000, 0, 0, 100, 1, 0, 0},
        {1001, 0, 0, 100, 2, 0, 0},
        {1001, 1, 0, 100, 1, 0, 0},
        {640, 0, 10, 100, 1, 32, 0},
        {640, 0, 0, 50, 1, 0, 160},
    };
    for (const auto& row : rows) {
        KeyingFilterHarness harness(row.width, 4);
        IIPEffect& effect = harness.Effect();
        Configure(effect, Text(m_picture));
        SetPicture(effect, Text(m_picture), 0, row.showOnlyBackground);
        effect.SetKeying(0, 0, 40, 0, 1, 0, row.clipLeft, row.clipRight, 0);
        auto frame = UniformFrame(row.width, 4, 40, 180, 60);
        // The values are read after one frame, since the preparation and the estimate run when a
        // frame arrives.
        harness.Process(frame);
        const FilterProbe& filter = harness.Filter();
        EXPECT_EQ(filter.m_blockSize, row.blockSize) << row.width;
        EXPECT_EQ(filter.m_clipLeftMargin, row.leftMargin) << row.width;
        EXPECT_EQ(filter.m_clipRightMargin, row.rightMargin) << row.width;
    }
}

TEST_F(FrameSequence, AFrameOfANewSizeIsPreparedAgainBeforeItIsKeyed)
{
    KeyingFilterHarness harness(16, 8);
    Configure(harness.Effect(), Text(m_picture), L"Hello");
    auto small = UniformFrame(16, 8, 40, 180, 60);
    harness.Process(small);

    // The first frame was prepared at 16 by 8. The 32 by 50 frame after Reconnect checks that the
    // prepared sizes follow the new input.
    harness.Reconnect(32, 50);
    auto large = UniformFrame(32, 50, 40, 180, 60);
    ASSERT_EQ(harness.Process(large), S_OK);
    const FilterProbe& filter = harness.Filter();
    EXPECT_EQ(filter.m_bgBufferHeight, 50);
    // The copy of the previous frame is resized too: 32 × 50 × 3 = 4800 bytes.
    EXPECT_EQ(filter.m_previousFrameBytes, size_t(32 * 50 * 3));
    EXPECT_EQ(filter.m_messageBandHeight, 4);
    // Above the band the green screen shows the background.
    EXPECT_TRUE(PixelIs(large, 32, 5, 49, kBlueBgr));
    EXPECT_TRUE(PixelIs(large, 32, 31, 4, kBlueBgr));
    // Row 0 lies inside the 4-row band, so it shows band, not background.
    EXPECT_FALSE(PixelIs(large, 32, 5, 0, kBlueBgr));
}

TEST_F(FrameSequence, OnlyTheLastSetBackgroundBeforeAFrameCounts)
{
    const std::wstring missing = Text(Root() / "missing.png");
    const struct {
        std::wstring first, second;
        size_t boxes;
        bool loaded;
    } rows[] = {{missing, Text(m_picture), 0, true}, {Text(m_picture), missing, 1, false}};
    // Each row sets one path and then the other before a single frame. Only the second takes
    // effect, so a second path with no file behind it gives one box naming it.
    for (const auto& row : rows) {
        platform::MessageBoxRecorder boxes;
        KeyingFilterHarness harness(8, 8);
        Configure(harness.Effect(), row.first);
        SetPicture(harness.Effect(), row.second);
        auto frame = UniformFrame(8, 8, 40, 180, 60);
        harness.Process(frame);
        ASSERT_EQ(boxes.Boxes().size(), row.boxes);
        if (row.boxes) {
            EXPECT_EQ(boxes.Boxes()[0].text, missing);
        }
        EXPECT_EQ(harness.Filter().m_backgroundLoaded, row.loaded);
    }
}

TEST_F(FrameSequence, TheSamePathPlacesTheHeldPictureAgainWithoutReadingIt)
{
    KeyingFilterHarness harness(8, 8);
    Configure(harness.Effect(), Text(m_picture));
    auto frame = UniformFrame(8, 8, 40, 180, 60);
    harness.Process(frame);
    // The bitmap held after the first load. Its address is compared again once the file is gone.
    const Gdiplus::Bitmap* held = harness.Filter().m_pBackgroundBitmap.get();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(harness.Filter().m_loadedPath, Text(m_picture));

    // With the file deleted, any new read would fail and show a box, so no box means the held
    // bitmap was reused.
    std::filesystem::remove(m_picture);
    // A fresh string of the same text: compared by text, not by pointer.
    SetPicture(harness.Effect(), Text(m_picture), 1, 0, 150);
    harness.Process(frame);
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(harness.Filter().m_pBackgroundBitmap.get(), held);
    EXPECT_TRUE(harness.Filter().m_backgroundPrepared);
    // Scroll on and zoom 150 make the background buffer wider than the 8-pixel frame, so the
    // picture was placed again with the new settings.
    EXPECT_GT(harness.Filter().m_bgBufferWidth, 8);
}

TEST_F(FrameSequence, SetKeyingValuesReachTheNextFrame)
{
    const struct {
        int32_t removeGreen, clipLeft, clipRight;
        double left, right;
    } rows[] = {{40, 25, 100, 0.25, 1.0}, {0, 0, 50, 0.0, 0.5}};
    for (const auto& row : rows) {
        KeyingFilterHarness harness(8, 8);
        Configure(harness.Effect(), Text(m_picture));
        // clipLeft and clipRight arrive as percentages and are stored as fractions, so 25 becomes
        // 0.25, but only once a frame has run.
        harness.Effect().SetKeying(0, 0, row.removeGreen, 0, 1, 0, row.clipLeft, row.clipRight, 0);
        EXPECT_EQ(harness.Filter().m_keying.clipLeft, 0.0) << "stored before the frame";
        auto frame = UniformFrame(8, 8, 40, 180, 60);
        harness.Process(frame);
        EXPECT_EQ(harness.Filter().m_keying.removeGreen, 30);
        EXPECT_EQ(harness.Filter().m_keying.clipLeft, row.left);
        EXPECT_EQ(harness.Filter().m_keying.clipRight, row.right);
    }
}

TEST_F(FrameSequence, AnEmptyMessageHidesTheBandUntilTheNextSetMessage)
{
    KeyingFilterHarness harness(16, 50);
    Configure(harness.Effect(), Text(m_picture), L"");
    auto frame = UniformFrame(16, 50, 40, 180, 60);
    harness.Process(frame);
    EXPECT_FALSE(harness.Filter().m_message.showMessage);
    EXPECT_EQ(harness.Filter().m_messageBandHeight, 0);
    // With the band hidden, the keying starts at the bottom row.
    EXPECT_TRUE(PixelIs(frame, 16, 3, 0, kBlueBgr));

    BSTR text = SysAllocString(L"Hello");
    // A non-empty message brings the band back, 4 rows high at 16 by 50, covering row 0 again.
    harness.Effect().SetMessage(text, 2, 1, 0);
    SysFreeString(text);
    frame = UniformFrame(16, 50, 40, 180, 60);
    harness.Process(frame);
    EXPECT_EQ(harness.Filter().m_messageBandHeight, 4);
    EXPECT_FALSE(PixelIs(frame, 16, 3, 0, kBlueBgr));
}

TEST_F(FrameSequence, AFailedLoadLeavesItsFrameUnchangedAndLaterFramesCarryOnlyTheBand)
{
    KeyingFilterHarness harness(16, 50);
    Configure(harness.Effect(), Text(Root() / "missing.png"), L"Hello");
    const auto green = UniformFrame(16, 50, 40, 180, 60);
    auto frame = green;
    ASSERT_EQ(harness.Process(frame), S_OK);
    EXPECT_EQ(frame, green) << "the frame on which the load failed leaves as it came";

    const size_t rowBytes = 16 * 3;
    // Frames 2 and 3 get the band in the bottom rows and nothing else, since no background was
    // loaded to key against.
    for (int i = 2; i <= 3; ++i) {
        SCOPED_TRACE(i);
        frame = green;
        harness.Process(frame);
        const size_t bandBytes = size_t(harness.Filter().m_messageBandHeight) * rowBytes;
        ASSERT_GT(bandBytes, 0u);
        EXPECT_FALSE(std::equal(frame.begin(), frame.begin() + bandBytes, green.begin())) << "band drawn";
        EXPECT_TRUE(std::equal(frame.begin() + bandBytes, frame.end(), green.begin() + bandBytes))
            << "nothing keyed above the band";
    }
    // Three frames give one box, so the failed load is reported once.
    EXPECT_EQ(m_boxes.Boxes().size(), 1u);
}

TEST_F(FrameSequence, EachPreparationStartsTheSmoothingFromTheFrameAsItCame)
{
    constexpr LONG kWidth = 16, kHeight = 50;
    KeyingFilterHarness harness(kWidth, kHeight);
    Configure(harness.Effect(), Text(m_picture), L"Hello");
    const FilterProbe& filter = harness.Filter();
    // A green screen with some variation, so keying and band both change it.
    auto camera = [](int frameIndex) {
        std::vector<uint8_t> frame = UniformFrame(kWidth, kHeight, 40, 180, 60);
        // Byte i gets (i * 7 + frameIndex) % 11 added, at most 10, so frames differ between
        // preparations and no byte overflows: 180 + 10 = 190.
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = uint8_t(frame[i] + (i * 7 + frameIndex) % 11);
        return frame;
    };
    for (int preparation = 0; preparation < 2; ++preparation) {
        SCOPED_TRACE(preparation);
        // A second SetPicture of the same path starts a new preparation before the next frame.
        if (preparation > 0)
            SetPicture(harness.Effect(), Text(m_picture));
        const auto arrived = camera(preparation);
        auto frame = arrived;
        harness.Process(frame);
        ASSERT_NE(frame, arrived) << "the frame was banded and keyed";
        ASSERT_EQ(filter.m_previousFrameBytes, arrived.size());
        // The stored previous frame equals the frame before the band and keying touched it, both
        // for the first preparation and for the repeated one.
        EXPECT_TRUE(std::equal(arrived.begin(), arrived.end(), filter.m_pPreviousFrame.get()));
    }
}

TEST_F(FrameSequence, AScrollingBackgroundShowsOneColumnFurtherEachFrameAndRestartsOnSetBackground)
{
    // A picture as high as the frame and 8 columns wider: scale 1, scroll range 8, and buffer
    // column c is picture column c. Each picture pixel names its column and row.
    constexpr LONG kWidth = 16, kHeight = 4, kPictureWidth = 24;
    const std::filesystem::path wide = Root() / "wide.png";
    std::vector<uint8_t> rgb;
    // Red encodes the column (10 × column, 0 to 230) and green encodes the row (20 + row), so each
    // pixel shows where it came from.
    for (int row = 0; row < kHeight; ++row)
        for (int column = 0; column < kPictureWidth; ++column)
            rgb.insert(rgb.end(), {uint8_t(10 * column), uint8_t(20 + row), 200});
    testpictures::WriteFile(wide, testpictures::Png(kPictureWidth, kHeight, testpictures::PngKind::Rgb, rgb));

    KeyingFilterHarness harness(kWidth, kHeight);
    Configure(harness.Effect(), Text(wide));
    // Sends the same path with scroll set to 1.
    auto scrollFrom = [&] { SetPicture(harness.Effect(), Text(wide), 1); };
    scrollFrom();
    const auto green = UniformFrame(kWidth, kHeight, 40, 180, 60);
    auto expectWindowAt = [&](int32_t pos) {
        auto frame = green;
        harness.Process(frame);
        EXPECT_EQ(harness.Filter().m_backgroundScrollPos, pos);
        // Frame row y (bottom up) shows picture row kHeight - 1 - y from column pos on.
        for (LONG y = 0; y < kHeight; ++y)
            for (LONG x = 0; x < kWidth; ++x) {
                // The frame is BGR, so blue comes first: 200, then the row's green and the red of
                // column pos + x.
                const uint8_t expected[3] = {200, uint8_t(20 + kHeight - 1 - y), uint8_t(10 * (pos + x))};
                ASSERT_TRUE(PixelIs(frame, kWidth, x, y, expected))
                    << "pos " << pos << " x " << x << " y " << y;
            }
    };
    // From 0 one column a frame, turning at range - 1 = 7.
    for (const int32_t pos : {1, 2, 3, 4, 5, 6, 7, 6, 5, 4})
        expectWindowAt(pos);
    // After SetBackground, the first frame shows position 1 again, as after the first scrollFrom.
    scrollFrom();
    for (const int32_t pos : {1, 2})
        expectWindowAt(pos);
}

} // namespace

TEST_F(FrameSequence, OnlyWholeBottomUpFramesAreWorkedOnAnythingElsePasses)
{
    struct Case {
        const char* what;
        LONG height;
        size_t bytes;
        bool worked;
    };
    // 16 by 16 RGB24 with no padding is 768 bytes.
    constexpr size_t kWhole = 16 * 16 * 3;
    const Case cases[] = {
        {"whole bottom-up frame", 16, kWhole, true},
        {"top-down frame", -16, kWhole, false},
        {"buffer one byte short", 16, kWhole - 1, false},
        {"empty buffer", 16, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A negative height makes a top-down frame. The buffer is sized from the case's byte
        // count, not from the height.
        KeyingFilterHarness harness(16, c.height);
        Configure(harness.Effect(), Text(m_picture), L"Hello");
        std::vector<uint8_t> green = UniformFrame(16, 16, 40, 180, 60);
        green.resize(c.bytes);
        std::vector<uint8_t> frame = green;
        EXPECT_EQ(harness.Process(frame), S_OK);
        // A frame the filter works on gets the band and keying, so it differs from what came in.
        // Any other frame leaves unchanged, with S_OK.
        EXPECT_EQ(frame != green, c.worked);
        EXPECT_EQ(harness.Filter().m_backgroundPrepared, c.worked)
            << "nothing is prepared for a frame that passes";
    }
}

TEST_F(FrameSequence, TextWiderThanTheStripScrollsWithThePeriodOfItsMeasuredWidth)
{
    constexpr LONG kWidth = 64, kHeight = 100;
    // 400 repeats of a 9-character word give 3600 characters, which the assertion below requires
    // to be wider than the strip plus the frame.
    std::wstring text;
    for (int i = 0; i < 400; ++i)
        text += L"Tarnwick ";
    KeyingFilterHarness harness(kWidth, kHeight);
    Configure(harness.Effect(), Text(m_picture), text.c_str());
    FilterProbe& filter = harness.Filter();
    const auto green = UniformFrame(kWidth, kHeight, 40, 180, 60);
    auto frame = green;
    harness.Process(frame);
    ASSERT_TRUE(filter.m_messageScrolling);
    const int32_t period = filter.m_messageTextWidth;
    ASSERT_GT(period, filter::kMessageStripWidth + kWidth) << "the text must be wider than the strip";
    const int32_t band = filter.m_messageBandHeight;
    ASSERT_GT(band, 0);
    const filter::BandColor plain = filter::MessageBandColor(1);

    // Just before the wrap the band shows the end of the text (past the strip: plain colour),
    // then the text's start again.
    filter.m_messageScrollPos = period - filter.m_messageScrollStep - kWidth / 2;
    // The scroll starts one step before period - 32. After the first frame, the left 32 of the 64
    // columns show the last 32 columns of the period, and the right 32 show its first 32.
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        frame = green;
        harness.Process(frame);
        const int32_t pos = filter.m_messageScrollPos;
        // The position advances by m_messageScrollStep each frame and wraps modulo the measured
        // text width.
        EXPECT_EQ(pos, (period - kWidth / 2 + step * filter.m_messageScrollStep) % period)
            << "one step a frame";
        for (int32_t y = 0; y < band; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const uint8_t* got = &frame[(size_t(y) * kWidth + x) * 3];
                // Columns past the strip hold no rendered text and show the plain band colour.
                const int32_t column = (pos + x) % period;
                // The strip is read with its rows reversed, band - 1 - y, because the frame is
                // bottom-up.
                const uint8_t* want = column < filter::kMessageStripWidth
                    ? &filter.m_pMessageStrip[size_t(band - 1 - y) * filter.m_messageStride
                        + size_t(column) * 3]
                    : nullptr;
                const uint8_t expected[3]
                    = {want ? want[0] : plain.blue, want ? want[1] : plain.green, want ? want[2] : plain.red};
                ASSERT_TRUE(std::equal(got, got + 3, expected))
                    << "x " << x << " y " << y << " column " << column;
            }
    }
}
