#include "filter/KeyingSetup.h"

#include "filter/KeyingSettings.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(KeyingSetup, BlockSize)
{
    struct Case {
        int32_t width;
        bool showOnlyBackground;
        int32_t blockSize;
    };
    for (const Case& c :
        {Case {640, false, 1}, {1000, false, 1}, {1001, false, 2}, {1920, false, 2}, {1920, true, 1}})
        EXPECT_EQ(KeyingBlockSize(c.width, c.showOnlyBackground), c.blockSize) << c.width;
}

TEST(KeyingSetup, ClipMarginsFromTheSliders)
{
    struct Case {
        int32_t clipLeft, clipRight; // slider positions
        int32_t left, right;
    };
    const Case cases[] = {
        {10, 100, 32, 0},
        {0, 50, 0, 160},
        {0, 100, 0, 0},
        {100, 0, 320, 320},
        {25, 75, 80, 80},
        // Far outside 0..100: every column is clipped, or none, without overflow.
        {2000000000, 100, 641, 0},
        {-2000000000, 2000000000, -641, -641},
    };
    for (const Case& c : cases) {
        const KeyingSettings s = KeyingSettings::FromSetKeying(0, 0, 40, 0, 1, 0, c.clipLeft, c.clipRight, 0);
        const ClipMargins m = ComputeClipMargins(640, s.clipLeft, s.clipRight);
        EXPECT_EQ(m.clipLeftMargin, c.left) << c.clipLeft << " " << c.clipRight;
        EXPECT_EQ(m.clipRightMargin, c.right) << c.clipLeft << " " << c.clipRight;
    }
}

TEST(KeyingSetup, SetKeyingStoresTheFixedRemovalLevelAndClipFractions)
{
    for (const int32_t removeGreen : {40, 0}) {
        const KeyingSettings s = KeyingSettings::FromSetKeying(5, 6, removeGreen, 7, 1, 0, 25, 100, 2);
        EXPECT_EQ(s.removeGreen, 30);
        EXPECT_EQ(s.clipLeft, 0.25);
        EXPECT_EQ(s.clipRight, 1.0);
        EXPECT_EQ(s.restoreBlack, 5);
        EXPECT_EQ(s.restoreWhite, 6);
        EXPECT_EQ(s.removeGreenSpill, 7);
        EXPECT_TRUE(s.useKey);
        EXPECT_FALSE(s.showSelectedAreas);
        EXPECT_TRUE(s.deNoise);
    }
}

// Runs frames 1..count through the estimation step, new SetKeying values taken over at the
// start of each frame in requests. Returns the estimating frames.
std::vector<int> EstimatingFrames(int count, std::vector<int> requests)
{
    int32_t counter = kKeyEstimateRequested;
    std::vector<int> estimating;
    for (int frame = 1; frame <= count; ++frame) {
        if (std::find(requests.begin(), requests.end(), frame) != requests.end())
            counter = kKeyEstimateRequested;
        if (CountFrameForKeyEstimate(counter))
            estimating.push_back(frame);
    }
    return estimating;
}

TEST(KeyingSetup, EstimationSchedule)
{
    // The first frame, then every 202nd.
    EXPECT_EQ(EstimatingFrames(500, {}), (std::vector<int> {1, 203, 405}));
    // New keying values make the next frame estimate and restart the rhythm, also on the frame
    // right after an estimate and several times in a row.
    EXPECT_EQ(EstimatingFrames(500, {50}), (std::vector<int> {1, 50, 252, 454}));
    EXPECT_EQ(EstimatingFrames(300, {2}), (std::vector<int> {1, 2, 204}));
    EXPECT_EQ(EstimatingFrames(300, {10, 11}), (std::vector<int> {1, 10, 11, 213}));
}

} // namespace
