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

// Every layout and scale against the nearest-pixel rule pixel by pixel: odd widths, padded
// rows, enlarging (rows repeated) and shrinking, 24 and 32 bits, either row order. The frame
// ends exactly after its last pixel, so a load past it shows under AddressSanitizer.
TEST(LatestFrameTest, EveryPixelIsTheNearestSourcePixelWhateverTheLayout)
{
    struct Case {
        vmr::FrameLayout layout;
        int targetWidth, targetHeight;
    };
    const Case cases[] = {
        {{7, 5, 21, 3, true}, 7, 5},
        {{7, 5, 24, 3, false}, 3, 2},
        {{5, 3, 15, 3, true}, 13, 11},
        {{1280, 720, 3840, 3, true}, 1000, 562},
        {{9, 4, 40, 4, false}, 17, 3},
        {{9, 4, 36, 4, true}, 4, 9},
    };
    for (const Case& c : cases) {
        const vmr::FrameLayout& layout = c.layout;
        std::vector<uint8_t> bytes(
            static_cast<size_t>(layout.stride) * (layout.height - 1) + static_cast<size_t>(layout.width) * layout.bytesPerPixel);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 37 + i / 7);
        LatestFrame frames;
        frames.SetTargetSize(c.targetWidth, c.targetHeight);
        frames.Publish(layout, bytes.data());
        VideoFrame taken;
        ASSERT_TRUE(frames.Take(taken));
        ASSERT_EQ(taken.pixels.size(), static_cast<size_t>(c.targetWidth) * c.targetHeight);
        for (int y = 0; y < c.targetHeight; ++y) {
            const int sourceY = y * layout.height / c.targetHeight;
            const int memoryRow = layout.bottomUp ? layout.height - 1 - sourceY : sourceY;
            for (int x = 0; x < c.targetWidth; ++x) {
                const uint8_t* pixel = &bytes[static_cast<size_t>(memoryRow) * layout.stride
                    + static_cast<size_t>(x * layout.width / c.targetWidth) * layout.bytesPerPixel];
                const uint32_t expected = 0xFF000000u | uint32_t {pixel[2]} << 16 | uint32_t {pixel[1]} << 8 | pixel[0];
                ASSERT_EQ(taken.pixels[static_cast<size_t>(y) * c.targetWidth + x], expected)
                    << layout.width << "x" << layout.height << " to " << c.targetWidth << "x" << c.targetHeight
                    << " at " << x << "," << y;
            }
        }
    }
}

} // namespace
