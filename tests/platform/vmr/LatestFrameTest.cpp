// The latest-only hand-over: one frame waits at most, the reader is told once per waiting
// frame, and frames arrive top-down in 32-bit pixels whatever their layout.
#include "platform/vmr/LatestFrame.h"

#include <gtest/gtest.h>

namespace {

using vmr::LatestFrame;
using vmr::VideoFrame;

TEST(LatestFrameTest, ANewerFrameReplacesTheWaitingOneWithoutAnotherCall)
{
    LatestFrame frames;
    VideoFrame taken;
    EXPECT_FALSE(frames.Take(taken));
    // Bottom-up RGB24, two rows of one pixel: the bottom row blue, the top row red.
    const uint8_t bottomUp[] = {255, 0, 0, 0, 0, 255};
    // Top-down RGB32, one row of two pixels.
    const uint8_t topDown[] = {1, 2, 3, 0, 4, 5, 6, 0};
    EXPECT_TRUE(frames.Publish({1, 2, 3, 3, true}, bottomUp));
    ASSERT_TRUE(frames.Take(taken));
    EXPECT_EQ(taken.pixels, (std::vector<uint32_t> {0xFFFF0000u, 0xFF0000FFu}));

    EXPECT_TRUE(frames.Publish({1, 2, 3, 3, true}, bottomUp));
    EXPECT_FALSE(frames.Publish({2, 1, 8, 4, false}, topDown)) << "one call waits already";
    ASSERT_TRUE(frames.Take(taken));
    EXPECT_EQ(taken.width, 2);
    EXPECT_EQ(taken.pixels, (std::vector<uint32_t> {0xFF030201u, 0xFF060504u}));
    EXPECT_FALSE(frames.Take(taken));
    EXPECT_EQ(taken.pixels.size(), 2u) << "a failed take leaves the frame";
    EXPECT_TRUE(frames.Publish({1, 2, 3, 3, true}, bottomUp)) << "taken: the next one is announced";
}

TEST(LatestFrameTest, FramesAreScaledToTheTargetSizeByTheNearestPixel)
{
    LatestFrame frames;
    VideoFrame taken;
    // Bottom-up RGB24, 2 x 2: bottom row blue, green; top row red, white.
    const uint8_t picture[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    frames.SetTargetSize(4, 1);
    frames.Publish({2, 2, 6, 3, true}, picture);
    ASSERT_TRUE(frames.Take(taken));
    EXPECT_EQ(std::make_pair(taken.width, taken.height), std::make_pair(4, 1));
    EXPECT_EQ(taken.pixels, (std::vector<uint32_t> {0xFFFF0000u, 0xFFFF0000u, 0xFFFFFFFFu, 0xFFFFFFFFu}));
    frames.SetTargetSize(0, 5);
    frames.Publish({2, 2, 6, 3, true}, picture);
    ASSERT_TRUE(frames.Take(taken));
    EXPECT_EQ(taken.pixels.size(), 4u) << "no target: the frame's own size";
}

} // namespace
