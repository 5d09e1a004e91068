// The latest-only hand-over (one frame waits at most, the reader is told once per waiting
// frame, a replaced frame is dropped at once) and the scaling of frames of every layout into the
// window's 32-bit pixels.
#include "platform/vmr/FrameScaler.h"
#include "platform/vmr/LatestFrame.h"

#include <gtest/gtest.h>

namespace {

using vmr::FrameScaler;
using vmr::HeldFrame;
using vmr::LatestFrame;

// A frame whose keeper says whether it is still held.
HeldFrame Frame(const uint8_t* bytes, std::weak_ptr<const void>& watch)
{
    auto keeper = std::make_shared<int>(0);
    watch = keeper;
    return {{1, 1, 3, 3, true}, bytes, keeper};
}

TEST(LatestFrameTest, ANewerFrameReplacesTheWaitingOneWithoutAnotherNoticeAndDropsIt)
{
    LatestFrame frames;
    HeldFrame taken;
    EXPECT_FALSE(frames.Take(taken));
    const uint8_t first[3] = {1, 2, 3}, second[3] = {4, 5, 6};
    std::weak_ptr<const void> firstHeld, secondHeld;
    EXPECT_TRUE(frames.Publish(Frame(first, firstHeld)));
    EXPECT_FALSE(frames.Publish(Frame(second, secondHeld))) << "one notice waits already";
    EXPECT_TRUE(firstHeld.expired()) << "the replaced frame is dropped";
    ASSERT_TRUE(frames.Take(taken));
    EXPECT_EQ(taken.bytes, second);
    EXPECT_FALSE(frames.Take(taken));
    EXPECT_EQ(taken.bytes, second) << "a failed take leaves the frame";
    EXPECT_FALSE(secondHeld.expired()) << "held until the taker drops it";
    taken = {};
    EXPECT_TRUE(secondHeld.expired());
    EXPECT_TRUE(frames.Publish(Frame(first, firstHeld))) << "taken: the next one is announced";
}

TEST(FrameScalerTest, RowsLieAsTheTargetsStrideSays)
{
    // Bottom-up RGB24, 2 x 2: bottom row blue, green; top row red, white. Into 4 x 2 pixels with
    // rows of 5, the padding left alone.
    const uint8_t picture[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    std::vector<uint32_t> target(10, 7);
    FrameScaler().Scale({2, 2, 6, 3, true}, picture, target.data(), 4, 2, 5 * sizeof(uint32_t));
    EXPECT_EQ(target, (std::vector<uint32_t> {0xFFFF0000u, 0xFFFF0000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 7, 0xFF0000FFu,
                          0xFF0000FFu, 0xFF00FF00u, 0xFF00FF00u, 7}));
}

// Every layout and scale against the nearest-pixel rule pixel by pixel, with the permutes
// where the processor has them and with plain loads: odd widths, padded rows, enlarging (rows
// repeated) and shrinking, runs of target pixels that share one source load and pixels too far
// apart for that, 24 and 32 bits, either row order. The frame ends exactly after its last
// pixel, so a plain load past it shows under AddressSanitizer (the 64-byte loads, which it does
// not see, are masked at each row's end).
TEST(FrameScalerTest, EveryPixelIsTheNearestSourcePixelWhateverTheLayout)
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
        {{1283, 3, 3849, 3, true}, 10, 2}, // source pixels too far apart to share a 64-byte load
    };
    for (const Case& c : cases) {
        const vmr::FrameLayout& layout = c.layout;
        std::vector<uint8_t> bytes(
            static_cast<size_t>(layout.stride) * (layout.height - 1) + static_cast<size_t>(layout.width) * layout.bytesPerPixel);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 37 + i / 7);
        for (const FrameScaler::Kernel kernel : {FrameScaler::Kernel::Best, FrameScaler::Kernel::Plain}) {
            std::vector<uint32_t> taken(static_cast<size_t>(c.targetWidth) * c.targetHeight);
            FrameScaler(kernel).Scale(layout, bytes.data(), taken.data(), c.targetWidth, c.targetHeight,
                static_cast<size_t>(c.targetWidth) * sizeof(uint32_t));
            for (int y = 0; y < c.targetHeight; ++y) {
                const int sourceY = y * layout.height / c.targetHeight;
                const int memoryRow = layout.bottomUp ? layout.height - 1 - sourceY : sourceY;
                for (int x = 0; x < c.targetWidth; ++x) {
                    const uint8_t* pixel = &bytes[static_cast<size_t>(memoryRow) * layout.stride
                        + static_cast<size_t>(x * layout.width / c.targetWidth) * layout.bytesPerPixel];
                    const uint32_t expected = 0xFF000000u | uint32_t {pixel[2]} << 16 | uint32_t {pixel[1]} << 8 | pixel[0];
                    ASSERT_EQ(taken[static_cast<size_t>(y) * c.targetWidth + x], expected)
                        << layout.width << "x" << layout.height << " to " << c.targetWidth << "x" << c.targetHeight
                        << " at " << x << "," << y << (kernel == FrameScaler::Kernel::Plain ? " (plain)" : "");
                }
            }
        }
    }
}

} // namespace
