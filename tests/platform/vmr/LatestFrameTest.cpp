// The latest-only hand-over: one frame waits at most, the reader is told once per waiting frame.
#include "platform/vmr/LatestFrame.h"

#include <gtest/gtest.h>

namespace {

using vmr::FrameLayout;
using vmr::LatestFrame;
using vmr::VideoFrame;

TEST(LatestFrameTest, ANewerFrameReplacesTheWaitingOneWithoutAnotherCall)
{
    LatestFrame frames;
    VideoFrame taken;
    EXPECT_FALSE(frames.Take(taken));
    const uint8_t first[] = {1, 2, 3};
    const uint8_t second[] = {4, 5, 6, 7, 8, 9};
    EXPECT_TRUE(frames.Publish({1, 1, 3, 3, true}, first, sizeof first));
    EXPECT_FALSE(frames.Publish({2, 1, 6, 3, false}, second, sizeof second)) << "one call waits already";
    ASSERT_TRUE(frames.Take(taken));
    EXPECT_EQ(taken.bytes, std::vector<uint8_t>(second, second + 6));
    EXPECT_EQ(taken.layout.width, 2);
    EXPECT_FALSE(taken.layout.bottomUp);
    EXPECT_FALSE(frames.Take(taken));
    EXPECT_EQ(taken.bytes.size(), 6u) << "a failed take leaves the frame";
    EXPECT_TRUE(frames.Publish({1, 1, 3, 3, true}, first, sizeof first)) << "taken: the next one is announced";
}

} // namespace
