// The band's geometry on a coded strip: every strip pixel carries its column and row, so a
// frame pixel tells which strip pixel it shows.
#include "filter/MessageOverlay.h"

#include "filter/MessageBandColor.h"
#include "filter/MessageBandLayout.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

using filter::kMessageStripWidth;
using filter::MessageSettings;

constexpr int32_t kStripRows = 12, kBand = 10, kStride = kMessageStripWidth * 3;

std::vector<uint8_t> CodedStrip()
{
    std::vector<uint8_t> strip(size_t(kStride) * kStripRows);
    for (int32_t r = 0; r < kStripRows; ++r)
        for (int32_t c = 0; c < kMessageStripWidth; ++c) {
            uint8_t* p = &strip[size_t(r) * kStride + size_t(c) * 3];
            p[0] = uint8_t(c & 0xFF), p[1] = uint8_t(c >> 8), p[2] = uint8_t(r);
        }
    return strip;
}

struct Frame {
    int32_t width, height;
    std::vector<uint8_t> bytes;
    Frame(int32_t w, int32_t h)
        : width(w)
        , height(h)
        , bytes(size_t(w) * h * 3, 0xAB)
    {
    }
    const uint8_t* At(int32_t x, int32_t y) const { return &bytes[(size_t(y) * width + x) * 3]; }
    int32_t Column(int32_t x, int32_t y) const { return At(x, y)[0] | (At(x, y)[1] << 8); }
    int32_t StripRow(int32_t x, int32_t y) const { return At(x, y)[2]; }
};

void Overlay(Frame& f, const std::vector<uint8_t>& strip, int32_t& band, int32_t textWidth, int32_t pos,
    bool scrolling, MessageSettings settings)
{
    band = filter::OverlayMessageBand(
        f.bytes.data(), f.width, f.height, strip.data(), kStride, band, textWidth, pos, scrolling, settings);
}

TEST(MessageOverlayTest, CentredBandStandsUprightAndMirrors)
{
    const auto strip = CodedStrip();
    for (bool mirror : {false, true}) {
        Frame f(64, 40);
        int32_t band = kBand;
        Overlay(f, strip, band, 20, 22, false, {true, mirror, 1, {}});
        EXPECT_EQ(band, kBand);
        for (int32_t y = 0; y < kBand; ++y)
            for (int32_t x = 0; x < f.width; ++x) {
                const int32_t shownAt = mirror ? f.width - 1 - x : x;
                ASSERT_EQ(f.Column(shownAt, y), x);
                // The strip's top row lands on the band's top row.
                ASSERT_EQ(f.StripRow(shownAt, y), kBand - 1 - y);
            }
        EXPECT_EQ(f.At(0, kBand)[0], 0xAB) << "rows above the band are left alone";
    }
}

TEST(MessageOverlayTest, ScrollingBandRepeatsAfterTheTextWidth)
{
    const auto strip = CodedStrip();
    for (bool mirror : {false, true}) {
        Frame f(64, 40);
        int32_t band = kBand;
        Overlay(f, strip, band, 100, 90, true, {true, mirror, 2, {}});
        for (int32_t x = 0; x < f.width; ++x)
            ASSERT_EQ(f.Column(mirror ? f.width - 1 - x : x, 3), (90 + x) % 100);
    }
}

TEST(MessageOverlayTest, HiddenBandHasNoRowsAndCopiesNothing)
{
    const auto strip = CodedStrip();
    Frame f(64, 40);
    const auto before = f.bytes;
    int32_t band = kBand;
    Overlay(f, strip, band, 20, 22, false, {false, false, 1, {}});
    EXPECT_EQ(band, 0);
    EXPECT_EQ(f.bytes, before);

    // Without a strip copy there is nothing to read.
    EXPECT_EQ(filter::OverlayMessageBand(f.bytes.data(), f.width, f.height, nullptr, kStride, kBand, 20, 22,
                  false, {true, false, 1, {}}),
        kBand);
    EXPECT_EQ(f.bytes, before);
}

// Only the strip's own columns are read: past them the band shows its plain colour.
TEST(MessageOverlayTest, ReadsOnlyTheStripsOwnColumns)
{
    const auto strip = CodedStrip();
    const auto blue = filter::MessageBandColor(1);

    Frame wide(kMessageStripWidth + 3, 12);
    int32_t band = kBand;
    Overlay(wide, strip, band, 100, 2400, false, {true, false, 1, {}});
    EXPECT_EQ(wide.Column(kMessageStripWidth - 1, 0), kMessageStripWidth - 1);
    for (int32_t x = kMessageStripWidth; x < wide.width; ++x) {
        EXPECT_EQ(wide.At(x, 0)[0], blue.blue);
        EXPECT_EQ(wide.At(x, 0)[1], blue.green);
        EXPECT_EQ(wide.At(x, 0)[2], blue.red);
    }

    // A text measured wider than the strip repeats after its own width; where its columns lie
    // past the strip the band shows its plain colour.
    for (bool mirror : {false, true}) {
        SCOPED_TRACE(mirror ? "mirrored" : "upright");
        Frame f(640, 20);
        Overlay(f, strip, band, 7000, 6800, true, {true, mirror, 1, {}});
        for (int32_t x = 0; x < f.width; ++x) {
            const int32_t at = mirror ? f.width - 1 - x : x;
            const int32_t source = (6800 + x) % 7000;
            if (source < kMessageStripWidth) {
                ASSERT_EQ(f.Column(at, 0), source) << x;
            } else {
                ASSERT_EQ(f.At(at, 0)[0], blue.blue) << x;
                ASSERT_EQ(f.At(at, 0)[1], blue.green) << x;
                ASSERT_EQ(f.At(at, 0)[2], blue.red) << x;
            }
        }
    }
}

// A band rendered for a taller frame stays inside a smaller one.
TEST(MessageOverlayTest, BandNeverRunsPastTheFrame)
{
    const auto strip = CodedStrip();
    Frame f(8, 4);
    int32_t band = kBand;
    Overlay(f, strip, band, 8, 0, true, {true, true, 3, {}});
    EXPECT_EQ(f.StripRow(0, 3), kBand - 1 - 3);
}

} // namespace
