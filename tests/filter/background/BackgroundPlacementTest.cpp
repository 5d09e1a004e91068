// The placement examples, each checked on the pixels of the filled buffer: every picture
// pixel carries its own column and row, so a buffer pixel tells which picture pixel it shows.
#include "filter/BackgroundPlacement.h"

#include "filter/BackgroundFill.h"
#include "filter/BackgroundScroll.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

namespace {

using filter::BackgroundPlacement;

// Blue and green hold the low bytes of column and row, red a marker bit and the high bits,
// so no picture pixel is black.
struct CodedPicture {
    // The constructor fills every byte with 0xEE and then overwrites only the pixels, so each row
    // ends in 4 padding bytes of 0xEE. Those bytes carry the marker bit, so a fill that read
    // padding would decode to a wrong picture pixel rather than to black.
    int32_t width, height, stride;
    std::vector<uint8_t> bits;

    CodedPicture(int32_t w, int32_t h)
        : width(w)
        , height(h)
        , stride(w * 3 + 4)
        , bits(size_t(stride) * h, 0xEE)
    {
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c) {
                uint8_t* p = &bits[size_t(r) * stride + size_t(c) * 3];
                p[0] = uint8_t(c & 0xFF);
                p[1] = uint8_t(r & 0xFF);
                // Red packs the marker 0x80, column bits 8 to 10 in its low three bits and row
                // bits 8 to 10 above them, which covers pictures up to 2048 pixels. For example,
                // column 958 and row 718 give blue 0xBE, green 0xCE and red 0x80|3|(2<<3) = 0x93.
                p[2] = uint8_t(0x80 | ((c >> 8) & 7) | (((r >> 8) & 7) << 3));
            }
    }
};

using Source = std::optional<std::pair<int32_t, int32_t>>; // picture column and row, or black

// Reads the filled buffer, which packs 3 bytes per pixel with no row padding, and undoes the
// coding of CodedPicture. An all-zero pixel means black, and any other pixel must carry the marker
// bit.
Source Decode(const std::vector<uint8_t>& buffer, int32_t bufferWidth, int32_t x, int32_t y)
{
    const uint8_t* p = &buffer[(size_t(y) * bufferWidth + x) * 3];
    if (p[0] == 0 && p[1] == 0 && p[2] == 0)
        return std::nullopt;
    EXPECT_TRUE(p[2] & 0x80) << "not a picture pixel at " << x << "," << y;
    return std::pair {p[0] | ((p[2] & 7) << 8), p[1] | (((p[2] >> 3) & 7) << 8)};
}

struct Probe {
    int32_t x, y; // buffer column and row (row 0 on top)
    Source shows;
};

// One example: the inputs of the placement call, every field it must return, and probes of the
// filled buffer. rightLeft is passed only to PlaceStillBackground.
struct PlacementCase {
    const char* name;
    int32_t imageWidth, imageHeight;
    bool scroll;
    int32_t zoom, upDown, rightLeft;
    double scale;
    int32_t offsetX, offsetY, scrollRange, bufferWidth;
    double step;
    std::vector<Probe> probes;
};

constexpr int32_t W = 640, H = 480;
const Source kBlack = std::nullopt;

// In the still cases the buffer pixel times step plus the offset gives the picture pixel. For
// example, 639 × 1.5 = 958.5 shows column 958, and with offset −640 column 427 gives 0.5, so
// column 0, while 426 gives −1, so black. In the scrolling cases step is the picture width over
// the buffer width (1920/853), and scale stays the same whatever the zoom.
const PlacementCase kCases[] = {
    {"wide still, right quarter cut", 1280, 720, false, 100, 100, 100, 1.5, 0, 0, 0, 640, 1.5,
        {{0, 0, std::pair {0, 0}}, {639, 479, std::pair {958, 718}}, {639, 0, std::pair {958, 0}}}},
    {"tall still, middle half shown", 640, 960, false, 100, 100, 100, 1.0, 0, 240, 0, 640, 1.0,
        {{0, 0, std::pair {0, 240}}, {639, 479, std::pair {639, 719}}}},
    {"zoom 150 magnifies the top-left 480x360", 1280, 720, false, 150, 100, 100, 1.5, 0, 0, 0, 640, 0.75,
        {{0, 0, std::pair {0, 0}}, {639, 479, std::pair {479, 359}}, {1, 1, std::pair {0, 0}}}},
    {"up/down 150 leaves the lower half black", 1280, 720, false, 100, 150, 100, 1.5, 0, 360, 0, 640, 1.5,
        {{0, 0, std::pair {0, 360}}, {0, 239, std::pair {0, 718}}, {0, 240, kBlack}, {639, 479, kBlack}}},
    {"right/left 50 leaves the left columns black", 1280, 720, false, 100, 100, 50, 1.5, -640, 0, 0, 640, 1.5,
        {{0, 0, kBlack}, {426, 100, kBlack}, {427, 0, std::pair {0, 0}}, {639, 479, std::pair {318, 718}}}},
    {"zoom 200 magnifies a hundredfold", 1280, 720, false, 200, 100, 100, 1.5, 0, 0, 0, 640, 0.015,
        {{639, 479, std::pair {9, 7}}, {66, 66, std::pair {0, 0}}, {67, 67, std::pair {1, 1}}}},
    {"zoom 0 halves the picture, black right and below", 1280, 720, false, 0, 100, 100, 1.5, 0, 0, 0, 640,
        3.0, {{426, 239, std::pair {1278, 717}}, {427, 0, kBlack}, {0, 240, kBlack}}},
    {"1920x1080 scrolling", 1920, 1080, true, 100, 100, 100, 2.25, 0, 0, 213, 853, 1920.0 / 853,
        {{0, 0, std::pair {0, 0}}, {852, 479, std::pair {1917, 1078}}}},
    {"1024x768 scrolling shows 85 % of the width", 1024, 768, true, 100, 100, 100, 1.359375, 0, 57, 113, 753,
        1024.0 / 753, {{0, 0, std::pair {0, 57}}, {752, 479, std::pair {1022, 708}}}},
    {"1024x768 scrolling at zoom 0 stands still", 1024, 768, true, 0, 100, 100, 1.359375 * 1.95, 0, -252,
        -253, 640, 1024.0 / 387,
        {{0, 94, kBlack}, {0, 95, std::pair {0, 0}}, {386, 385, std::pair {1021, 766}}, {388, 200, kBlack},
            {100, 386, kBlack}}},
    {"right/left is ignored while scrolling", 1920, 1080, true, 100, 100, 50, 2.25, 0, 0, 213, 853,
        1920.0 / 853, {{0, 0, std::pair {0, 0}}}},
};

// For each example the placement fields are checked one by one; the buffer height is H in every
// case. The buffer is then filled from the coded picture and each probe is decoded.
TEST(BackgroundPlacementTest, ExamplesHoldOnTheBufferPixels)
{
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const CodedPicture picture(c.imageWidth, c.imageHeight);
        const BackgroundPlacement p = c.scroll
            ? filter::PlaceScrollingBackground(c.imageWidth, c.imageHeight, W, H, c.zoom, c.upDown)
            : filter::PlaceStillBackground(c.imageWidth, c.imageHeight, W, H, c.zoom, c.upDown, c.rightLeft);
        EXPECT_DOUBLE_EQ(p.backgroundScale, c.scale);
        EXPECT_EQ(p.backgroundOffsetX, c.offsetX);
        EXPECT_EQ(p.backgroundOffsetY, c.offsetY);
        EXPECT_EQ(p.backgroundScrollRange, c.scrollRange);
        EXPECT_EQ(p.bgBufferWidth, c.bufferWidth);
        EXPECT_EQ(p.bgBufferHeight, H);
        EXPECT_DOUBLE_EQ(p.step, c.step);

        // 0x55 lacks the marker bit and is not black, so any pixel the fill leaves unwritten fails
        // Decode's marker check.
        std::vector<uint8_t> buffer(size_t(p.bgBufferWidth) * p.bgBufferHeight * 3, 0x55);
        filter::FillBackground(
            picture.bits.data(), picture.width, picture.height, picture.stride, p, buffer.data());
        for (const auto& probe : c.probes)
            EXPECT_EQ(Decode(buffer, p.bgBufferWidth, probe.x, probe.y), probe.shows)
                << "buffer pixel " << probe.x << "," << probe.y;
    }
}

// Unshifted, the still picture covers the whole buffer; a shift leaves black exactly on the
// side it uncovers.
TEST(BackgroundPlacementTest, BlackOnlyWhereThePictureDoesNotReach)
{
    const CodedPicture picture(1280, 720);
    // firstBlackRow H means no black rows and firstPictureColumn 0 means no black columns. Rows
    // from 240 and columns below 427 match the up/down 150 and right/left 50 examples above.
    struct Row {
        int32_t upDown, rightLeft;
        int32_t firstBlackRow, firstPictureColumn;
    } rows[] = {{100, 100, H, 0}, {150, 100, 240, 0}, {100, 50, H, 427}};
    for (const auto& r : rows) {
        const auto p = filter::PlaceStillBackground(1280, 720, W, H, 100, r.upDown, r.rightLeft);
        // The buffer starts zeroed here, so a pixel left unwritten also reads as black.
        std::vector<uint8_t> buffer(size_t(W) * H * 3);
        filter::FillBackground(
            picture.bits.data(), picture.width, picture.height, picture.stride, p, buffer.data());
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const bool black = y >= r.firstBlackRow || x < r.firstPictureColumn;
                // ASSERT stops the test at the first wrong pixel instead of reporting up to 307200
                // failures.
                ASSERT_EQ(!Decode(buffer, W, x, y).has_value(), black) << x << "," << y;
            }
    }
}

// Settings reach the placement unchecked: absurd ones give a black or a sampled buffer,
// never a read outside the picture.
TEST(BackgroundPlacementTest, AbsurdSettingsStayInsideThePicture)
{
    // A 3x2 picture on a 7x5 frame, with every pair of extreme zoom and shift values in both
    // modes. The same shift is used for up/down and right/left.
    const CodedPicture picture(3, 2);
    const int32_t extremes[] = {INT32_MIN, -100000, 0, 100, 200, 100000, INT32_MAX};
    for (int32_t zoom : extremes)
        for (int32_t shift : extremes)
            for (bool scroll : {false, true}) {
                const auto p = scroll ? filter::PlaceScrollingBackground(3, 2, 7, 5, zoom, shift)
                                      : filter::PlaceStillBackground(3, 2, 7, 5, zoom, shift, shift);
                ASSERT_GE(p.bgBufferWidth, 7);
                // Buffers wider than 100000 columns are placed but not filled, which keeps the
                // allocation bounded. The pixels of the filled buffers are not checked; the fill
                // only has to complete.
                if (p.bgBufferWidth > 100000)
                    continue;
                std::vector<uint8_t> buffer(size_t(p.bgBufferWidth) * p.bgBufferHeight * 3);
                filter::FillBackground(picture.bits.data(), 3, 2, picture.stride, p, buffer.data());
            }
    // A one-column picture leaves nothing to scale the scroll by.
    const auto p = filter::PlaceScrollingBackground(1, 1000, 640, 480, 100, 100);
    EXPECT_EQ(p.backgroundScale, 0.0);
    EXPECT_EQ(p.backgroundScrollRange, INT32_MAX);
    EXPECT_EQ(p.bgBufferWidth, INT32_MAX);
}

// Range 213 = 853 − 640, so positions run 1 up to 212, turn back to 211 and reach 0 at index 423.
// That gives a period of 424 steps, and position 213 is never reached.
TEST(BackgroundScrollTest, BouncesBetweenZeroAndRangeMinusOne)
{
    // 1920x1080 on 640x480: range 213, buffer 853 wide.
    int32_t pos = 0, dir = 1;
    std::vector<int32_t> seen;
    for (int i = 0; i < 430; ++i) {
        filter::StepBackgroundScroll(pos, dir, 640, 853);
        seen.push_back(pos);
    }
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[211], 212);
    EXPECT_EQ(seen[212], 211);
    EXPECT_EQ(seen[423], 0);
    EXPECT_EQ(seen[424], 1);
    for (size_t i = 1; i < seen.size(); ++i)
        ASSERT_EQ(std::abs(seen[i] - seen[i - 1]), 1);
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 212);

    // A range of 1 alternates between 1 and 0.
    pos = 0, dir = 1;
    // Buffer width 641 leaves a range of 1, so the only positions are 0 and 1.
    for (int expected : {1, 0, 1, 0}) {
        filter::StepBackgroundScroll(pos, dir, 640, 641);
        EXPECT_EQ(pos, expected);
    }
}

} // namespace
