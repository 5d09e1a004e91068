#include "filter/KeyColor.h"

#include "tests/filter/keying/GreenScreenScene.h"
#include "tests/filter/keying/ReferenceKeyColor.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

struct Bgr {
    uint8_t blue, green, red;
};

std::vector<uint8_t> Filled(int32_t width, int32_t height, Bgr colour)
{
    std::vector<uint8_t> frame(size_t(width) * height * 3);
    for (size_t i = 0; i < frame.size(); i += 3) {
        frame[i] = colour.blue;
        frame[i + 1] = colour.green;
        frame[i + 2] = colour.red;
    }
    return frame;
}

void Put(std::vector<uint8_t>& frame, int32_t width, int32_t x, int32_t y, Bgr colour)
{
    uint8_t* p = &frame[(size_t(y) * width + x) * 3];
    p[0] = colour.blue;
    p[1] = colour.green;
    p[2] = colour.red;
}

KeyColor Estimate(const std::vector<uint8_t>& frame, int32_t width, int32_t height)
{
    return EstimateKeyColor(frame.data(), width, height, width * 3);
}

void ExpectKey(const KeyColor& key, double red, double green, double blue)
{
    EXPECT_EQ(key.keyRed, red);
    EXPECT_EQ(key.keyGreen, green);
    EXPECT_EQ(key.keyBlue, blue);
}

constexpr Bgr kScreen {60, 180, 40}; // red 40, green 180, blue 60
constexpr Bgr kGrey {128, 128, 128};
const KeyColor kFallback {70.36166666666666, 140, 51.099999999999994};

TEST(KeyColor, UniformFramesGiveTheirKeyOrTheFallback)
{
    struct Case {
        const char* name;
        Bgr colour;
        KeyColor key;
    };
    const Case cases[] = {
        // hue 128.57 (bin 128), saturation 0.778 (bin 155): red 180 - 180 * 0.775, blue
        // red + (180 - red) * 8 / 60.
        {"screen", kScreen, {40.5, 180, 59.1}},
        {"grey", kGrey, kFallback},
        {"black", {0, 0, 0}, kFallback},
        // Red and blue 0 are taken as 1: saturation bin 199, the last searched; hue 120.
        {"pure green", {0, 255, 0}, {255 - 255 * 0.995, 255, 255 - 255 * 0.995}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectKey(Estimate(Filled(64, 48, c.colour), 64, 48), c.key.keyRed, c.key.keyGreen, c.key.keyBlue);
    }
}

TEST(KeyColor, FrameWithoutRowsGivesTheFallback)
{
    ExpectKey(EstimateKeyColor(nullptr, 0, 0, 0), kFallback.keyRed, kFallback.keyGreen, kFallback.keyBlue);
}

TEST(KeyColor, OnlyTheTenPixelGridIsSampled)
{
    // In a 5 x 5 frame the one sample is (0, 0).
    auto frame = Filled(5, 5, kGrey);
    Put(frame, 5, 0, 0, kScreen);
    ExpectKey(Estimate(frame, 5, 5), 40.5, 180, 59.1);

    frame = Filled(5, 5, kGrey);
    Put(frame, 5, 1, 0, kScreen);
    Put(frame, 5, 0, 1, kScreen);
    ExpectKey(Estimate(frame, 5, 5), kFallback.keyRed, kFallback.keyGreen, kFallback.keyBlue);
}

TEST(KeyColor, LowerHueWinsATie)
{
    constexpr Bgr kYellowish {40, 180, 60}; // hue 111, far from 128
    const KeyColor yellowish = Estimate(Filled(20, 10, kYellowish), 20, 10);
    for (const bool yellowFirst : {true, false}) {
        auto frame = Filled(20, 10, kGrey);
        Put(frame, 20, 0, 0, yellowFirst ? kYellowish : kScreen);
        Put(frame, 20, 10, 0, yellowFirst ? kScreen : kYellowish);
        ExpectKey(Estimate(frame, 20, 10), yellowish.keyRed, yellowish.keyGreen, yellowish.keyBlue);
    }
}

TEST(KeyColor, BrightnessPassTakesGreenWithoutTheMarginOfTen)
{
    // Green exactly red + 10: no hue or saturation found (fallback hue 107 and saturation
    // 0.635), but its hue 106 lies in the window, so its green is the key's.
    const KeyColor key = Estimate(Filled(30, 30, {47, 60, 50}), 30, 30);
    const double blue = 60 - 60 * 0.635;
    ExpectKey(key, blue + (60 - blue) * 13 / 60, 60, blue);
}

void ExpectSameAsReference(const std::vector<uint8_t>& frame, int32_t width, int32_t height)
{
    const KeyColor key = Estimate(frame, width, height);
    const KeyColor plain = ReferenceKeyColor(frame.data(), width, height, width * 3);
    ASSERT_EQ(std::memcmp(&key, &plain, sizeof key), 0) << width << "x" << height;
}

// The estimate against the plain passes, to the bit: green-screen scenes, random frames, and
// small frames of a few colours around the limits of the green tests (green leading by 10, dark
// greens near 30, greys), where every sample moves the bins.
TEST(KeyColor, MatchesThePlainPasses)
{
    for (const uint32_t seed : {1u, 2u, 3u}) {
        for (const double subject : {1.0, 0.35}) {
            const GreenScreenScene scene = MakeGreenScreenScene(331 + seed * 100, 117 + seed * 50, seed, subject);
            ExpectSameAsReference(scene.frame, scene.width, scene.height);
        }
        ExpectSameAsReference(RandomBytes(size_t(250) * 90 * 3, seed), 250, 90);
    }
    std::mt19937 random(7);
    const auto channel = [&](int32_t low, int32_t high) {
        high = std::clamp(high, 0, 255);
        return uint8_t(std::uniform_int_distribution<int32_t>(std::min(low, high), high)(random));
    };
    for (int32_t frameIndex = 0; frameIndex < 3000; ++frameIndex) {
        Bgr colours[4];
        for (Bgr& c : colours) {
            c.green = channel(frameIndex % 2 ? 25 : 0, 255);
            const int32_t lead = std::uniform_int_distribution<int32_t>(-5, 25)(random);
            c.red = channel(0, c.green - lead);
            c.blue = channel(0, c.green - lead);
        }
        std::vector<uint8_t> frame = Filled(40, 40, colours[0]);
        for (int32_t y = 0; y < 40; y += 10)
            for (int32_t x = 0; x < 40; x += 10)
                Put(frame, 40, x, y, colours[std::uniform_int_distribution<int32_t>(0, 3)(random)]);
        ExpectSameAsReference(frame, 40, 40);
    }
}

} // namespace
