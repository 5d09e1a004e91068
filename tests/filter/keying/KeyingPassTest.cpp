#include "filter/KeyingPass.h"

#include "filter/KeyAlpha.h"

#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Bgr = std::array<uint8_t, 3>;

const KeyColor kKey {40.5, 180, 59.1};
constexpr Bgr kKeyRounded {59, 180, 40}; // the key, bytes blue, green, red
constexpr Bgr kRed {0, 0, 255};
constexpr Bgr kDarkGreen {5, 30, 5};
constexpr Bgr kSpill {100, 140, 150}; // red 150, green 140, blue 100: spill test holds
constexpr Bgr kMarkerBlue {255, 0, 0};
constexpr Bgr kMarkerGreen {0, 255, 0};
constexpr Bgr kMarkerRed {0, 0, 255};

// A frame with a background buffer wider than it (scrolled by 3 columns) whose every pixel is
// distinct, so a test sees which background sample landed where.
class KeyingPassFixture : public ::testing::Test {
protected:
    void Init(int32_t width, int32_t height, Bgr fill)
    {
        m_width = width;
        m_height = height;
        m_frame.assign(size_t(width) * height * 3, 0);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                Set(x, y, fill);
        m_bgWidth = width + 5;
        m_background.resize(size_t(m_bgWidth) * height * 3);
        for (size_t i = 0; i < m_background.size(); i += 3) {
            m_background[i] = uint8_t(i / 3 % 251);
            m_background[i + 1] = uint8_t(i / 3 / 251 * 17);
            m_background[i + 2] = 77;
        }
        m_previous = m_frame;
        m_state.key = kKey;
        m_settings = KeyingSettings::FromSetKeying(10, 2, 40, 0, 1, 0, 0, 100, 0);
    }

    void Set(int32_t x, int32_t y, Bgr c)
    {
        std::copy(c.begin(), c.end(), &m_frame[(size_t(y) * m_width + x) * 3]);
    }
    Bgr At(int32_t x, int32_t y) const
    {
        const uint8_t* p = &m_frame[(size_t(y) * m_width + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // Frame rows are bottom-up, background rows top-down.
    Bgr BackgroundAt(int32_t x, int32_t y) const
    {
        const uint8_t* p = &m_background[(size_t(m_height - 1 - y) * m_bgWidth + kScroll + x) * 3];
        return {p[0], p[1], p[2]};
    }
    BackgroundView View() const { return {true, m_background.data(), m_bgWidth, m_height, kScroll}; }

    bool Key(bool showOnlyBackground = false)
    {
        return KeyFrame(m_frame.data(), m_width, m_height, m_settings, showOnlyBackground, m_state, View(),
            m_previous, m_tables);
    }

    // What a blended pixel must hold: its own background under the un-mixed foreground.
    Bgr Blended(int32_t x, int32_t y, double red, double green, double blue) const
    {
        const KeyAlpha k = ComputeKeyAlpha(red, green, blue, m_state.key, m_settings);
        const Bgr bg = BackgroundAt(x, y);
        return {uint8_t(bg[0] * (1 - k.alpha) + k.blue * k.alpha),
            uint8_t(bg[1] * (1 - k.alpha) + k.green * k.alpha),
            uint8_t(bg[2] * (1 - k.alpha) + k.red * k.alpha)};
    }

    static constexpr int32_t kScroll = 3;
    int32_t m_width = 0, m_height = 0, m_bgWidth = 0;
    std::vector<uint8_t> m_frame, m_background, m_previous;
    KeyingSettings m_settings;
    KeyingPassState m_state;
    KeyingTables m_tables;
};

TEST_F(KeyingPassFixture, RefusesWithoutKeyingOrWithBuffersThatDoNotCoverTheFrame)
{
    struct Case {
        const char* name;
        void (*spoil)(KeyingSettings&, BackgroundView&, std::vector<uint8_t>&);
    };
    const Case cases[] = {
        {"keying off", [](KeyingSettings& s, BackgroundView&, std::vector<uint8_t>&) { s.useKey = false; }},
        {"no picture",
            [](KeyingSettings&, BackgroundView& v, std::vector<uint8_t>&) { v.backgroundLoaded = false; }},
        {"short background",
            [](KeyingSettings&, BackgroundView& v, std::vector<uint8_t>&) { --v.bgBufferHeight; }},
        {"scrolled past",
            [](KeyingSettings&, BackgroundView& v, std::vector<uint8_t>&) { v.backgroundScrollPos = 6; }},
        {"small previous frame",
            [](KeyingSettings& s, BackgroundView&, std::vector<uint8_t>& p) {
                s.deNoise = true;
                p.pop_back();
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Init(8, 6, kKeyRounded);
        const auto before = m_frame;
        BackgroundView view = View();
        c.spoil(m_settings, view, m_previous);
        EXPECT_FALSE(KeyFrame(
            m_frame.data(), m_width, m_height, m_settings, false, m_state, view, m_previous, m_tables));
        EXPECT_EQ(m_frame, before);
    }
}

TEST_F(KeyingPassFixture, BackgroundOnlyShowsEachPixelsOwnSampleAboveTheBand)
{
    Init(7, 5, kRed);
    m_state.messageBandHeight = 2;
    m_settings.showSelectedAreas = true; // no markers in this mode
    ASSERT_TRUE(Key(true));
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x)
            EXPECT_EQ(At(x, y), y < 2 ? kRed : BackgroundAt(x, y)) << x << "," << y;
}

enum class Outcome { Background, Camera, Blend };

TEST_F(KeyingPassFixture, DecisionsAndMarkers)
{
    struct Case {
        const char* name;
        Bgr colour;
        int32_t x;
        Outcome outcome;
    };
    // clipLeft 0.25 on a 16-pixel frame: a left margin of 2 columns.
    const Case cases[] = {
        {"key rounded", kKeyRounded, 8, Outcome::Background},
        {"red in clip column", kRed, 1, Outcome::Background},
        {"red", kRed, 8, Outcome::Camera},
        {"too dark for the screen", kDarkGreen, 8, Outcome::Camera},
        {"spill", kSpill, 8, Outcome::Blend},
    };
    for (const bool markers : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (markers ? " with markers" : ""));
            Init(16, 2, c.colour);
            m_state.clipLeftMargin = 2;
            m_settings.showSelectedAreas = markers;
            ASSERT_TRUE(Key());
            Bgr expected {};
            switch (c.outcome) {
            case Outcome::Background:
                expected = markers ? kMarkerGreen : BackgroundAt(c.x, 1);
                break;
            case Outcome::Camera:
                expected = markers ? kMarkerBlue : c.colour;
                break;
            case Outcome::Blend:
                expected = markers ? kMarkerRed : Blended(c.x, 1, c.colour[2], c.colour[1], c.colour[0]);
                break;
            }
            EXPECT_EQ(At(c.x, 1), expected);
        }
    }
}

// Clip columns show the background whatever the colour and wherever the margins end, in
// single pixels and in 2 x 2 blocks (where a block's first column decides).
TEST_F(KeyingPassFixture, ClipColumnsShowTheBackgroundWhereverTheMarginsEnd)
{
    for (const int32_t blockSize : {1, 2}) {
        for (int32_t left = 0; left <= 11; ++left) {
            for (int32_t right = 0; right <= 11; ++right) {
                SCOPED_TRACE(
                    std::to_string(blockSize) + ": " + std::to_string(left) + ", " + std::to_string(right));
                Init(40, 2, kRed);
                m_state.blockSize = blockSize;
                m_state.clipLeftMargin = left;
                m_state.clipRightMargin = right;
                ASSERT_TRUE(Key());
                for (int32_t x = 0; x < 40; ++x) {
                    const int32_t first = x - x % blockSize;
                    const bool clip = first < left || first > 40 - right;
                    ASSERT_EQ(At(x, 1), clip ? BackgroundAt(x, 1) : kRed) << x;
                }
            }
        }
    }
}

TEST_F(KeyingPassFixture, WideFramesKeyTwoByTwoBlocksAndTheOddEdgesPixelByPixel)
{
    Init(5, 5, kKeyRounded);
    m_state.blockSize = 2;
    m_state.messageBandHeight = 0;
    // A spill block at (2, 2) whose average, rounded down, is kSpill.
    Set(2, 2, {100, 140, 150});
    Set(3, 2, {101, 141, 151});
    Set(2, 3, {102, 142, 152});
    Set(3, 3, {100, 138, 149});
    // The last column and the top row are keyed one pixel at a time: this spill pixel alone is
    // blended, with its own colour.
    Set(4, 3, kSpill);
    ASSERT_TRUE(Key());
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 5; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            if (x == 4 && y == 3)
                EXPECT_EQ(At(x, y), Blended(x, y, 150, 140, 100));
            else if (x >= 2 && x < 4 && y >= 2 && y < 4)
                EXPECT_EQ(At(x, y), Blended(x, y, 150, 140, 100));
            else
                EXPECT_EQ(At(x, y), BackgroundAt(x, y));
        }
    }
}

// A screen-filled wide frame leaves no green-screen pixel above the band, whatever the parity
// of its width and of the rows above the band.
TEST_F(KeyingPassFixture, WideFramesLeaveNoScreenAboveTheBand)
{
    struct Case {
        int32_t width, height, band;
    };
    for (const Case& c : {Case {1280, 720, 57}, {1001, 23, 0}, {1003, 40, 3}, {1002, 9, 2}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Init(c.width, c.height, kKeyRounded);
        m_state.blockSize = 2;
        m_state.messageBandHeight = c.band;
        ASSERT_TRUE(Key());
        int32_t wrong = 0;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                wrong += At(x, y) != (y < c.band ? kKeyRounded : BackgroundAt(x, y));
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(KeyingPassFixture, BandRowsAreNeverKeyed)
{
    Init(6, 6, kKeyRounded);
    m_state.messageBandHeight = 2;
    ASSERT_TRUE(Key());
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(At(x, y), y < 2 ? kKeyRounded : BackgroundAt(x, y)) << x << "," << y;
}

TEST_F(KeyingPassFixture, DeNoiseSmoothsTheSampleNotTheFrame)
{
    Init(4, 3, kRed);
    m_settings.deNoise = true;
    std::fill(m_previous.begin(), m_previous.end(), 0);

    // A sudden change reaches a third of its size in the first frame; the frame keeps its
    // camera colour (smoothed red 85 is neither green nor spill).
    ASSERT_TRUE(Key());
    EXPECT_EQ(At(1, 1), kRed);
    EXPECT_EQ(m_previous[(1 * 4 + 1) * 3 + 2], 85);

    // A still scene: the previous frame converges to it (the truncation stops the steps once
    // they are smaller than 1, within 2 of the scene).
    for (int i = 0; i < 40; ++i)
        Key();
    for (size_t i = 0; i < m_previous.size(); i += 3) {
        EXPECT_EQ(m_previous[i], 0);
        EXPECT_GE(m_previous[i + 2], 253);
    }

    // A screen pixel whose history is red is not keyed.
    Init(4, 3, kKeyRounded);
    m_settings.deNoise = true;
    std::fill(m_previous.begin(), m_previous.end(), 0);
    for (size_t i = 2; i < m_previous.size(); i += 3)
        m_previous[i] = 255;
    ASSERT_TRUE(Key());
    EXPECT_EQ(At(1, 1), kKeyRounded);
}

} // namespace
