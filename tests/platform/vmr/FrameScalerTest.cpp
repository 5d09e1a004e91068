// The latest-only hand-over (one frame waits at most, the reader is told once per waiting
// frame, a replaced frame is dropped at once) and the scaling of frames of every layout into the
// window's 32-bit pixels with bilinear filtering.
#include "platform/vmr/FrameScaler.h"
#include "platform/vmr/LatestFrame.h"
#include "tests/support/CpuLevels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

TEST(FrameScalerTest, RowsLieAsTheTargetsStrideSaysAndInnerPixelsBlendTheirNeighbours)
{
    // Bottom-up RGB24, 2 x 2: bottom row blue, green; top row red, white. Into 4 x 2 pixels with
    // rows of 5, the padding left alone. Across, the centres of target pixels 1 and 2 lie a
    // quarter (32/128) and three quarters (96/128) of the way from source pixel 0 to 1; down,
    // the rows fall on the source rows' centres.
    const uint8_t picture[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    for (const platform::CpuLevel level : ProcessorCpuLevels()) {
        const ForcedCpuLevel forced(level);
        std::vector<uint32_t> target(10, 7);
        FrameScaler().Scale({2, 2, 6, 3, true}, picture, target.data(), 4, 2, 5 * sizeof(uint32_t));
        EXPECT_EQ(target,
            (std::vector<uint32_t> {0xFFFF0000u, 0xFFFF4040u, 0xFFFFBFBFu, 0xFFFFFFFFu, 7, 0xFF0000FFu,
                0xFF0040BFu, 0xFF00BF40u, 0xFF00FF00u, 7}));
    }
}

// The plain reference: each target pixel's centre mapped onto the source (pixel centres onto
// pixel centres, the border repeated past the outer centres), its position in 128ths rounded to
// the nearest; the two source rows blended, then the two columns of that row, each rounded.
struct Tap {
    int first, second, fraction;
};

Tap ReferenceTap(int target, int targetSize, int sourceSize)
{
    const double centre = (target + 0.5) * sourceSize / targetSize - 0.5;
    const auto position = static_cast<long>(std::floor(centre * 128 + 0.5));
    if (position <= 0)
        return {0, 0, 0};
    const int first = static_cast<int>(position / 128);
    if (first >= sourceSize - 1)
        return {sourceSize - 1, sourceSize - 1, 0};
    return {first, first + 1, static_cast<int>(position % 128)};
}

int ReferenceBlend(int a, int b, int fraction)
{
    return (a * (128 - fraction) + b * fraction + 64) / 128;
}

uint32_t ReferencePixel(
    const vmr::FrameLayout& layout, const std::vector<uint8_t>& bytes, int x, int y, int width, int height)
{
    const Tap down = ReferenceTap(y, height, layout.height);
    const Tap across = ReferenceTap(x, width, layout.width);
    const auto at = [&](int column, int row, int channel) {
        const int memoryRow = layout.bottomUp ? layout.height - 1 - row : row;
        return int {bytes[static_cast<size_t>(memoryRow) * layout.stride
            + static_cast<size_t>(column) * layout.bytesPerPixel + channel]};
    };
    uint32_t pixel = 0xFF000000u;
    for (int channel = 0; channel < 3; ++channel) {
        const int left = ReferenceBlend(
            at(across.first, down.first, channel), at(across.first, down.second, channel), down.fraction);
        const int right = ReferenceBlend(
            at(across.second, down.first, channel), at(across.second, down.second, channel), down.fraction);
        pixel |= static_cast<uint32_t>(ReferenceBlend(left, right, across.fraction)) << (8 * channel);
    }
    return pixel;
}

// Every layout and scale against the plain reference pixel by pixel, at each kernel level the
// processor has (AVX-512, AVX2, plain): odd sizes, 1-pixel frames and targets,
// padded rows, enlarging and shrinking (runs of target pixels that share one vector load, and
// pixels too far apart for that), 24 and 32 bits, either row order. The frame ends exactly
// after its last pixel, so a plain load past it shows under AddressSanitizer (the vector
// loads, which it does not see, are masked at each row's end).
TEST(FrameScalerTest, EveryPixelIsThePlainReferencesWhateverTheLayout)
{
    struct Case {
        vmr::FrameLayout layout;
        int targetWidth, targetHeight;
    };
    const Case cases[] = {
        {{7, 5, 21, 3, true}, 7, 5}, {{7, 5, 24, 3, false}, 3, 2}, {{5, 3, 15, 3, true}, 13, 11},
        {{1, 1, 3, 3, true}, 9, 4}, {{9, 7, 27, 3, true}, 1, 1}, {{1, 6, 4, 4, false}, 5, 17},
        {{33, 1, 99, 3, true}, 47, 3}, {{64, 48, 192, 3, true}, 1000, 750},
        {{1280, 720, 3840, 3, true}, 1000, 562}, {{1920, 9, 5760, 3, true}, 1000, 5},
        {{9, 4, 40, 4, false}, 17, 3}, {{9, 4, 36, 4, true}, 4, 9},
        {{1283, 3, 3849, 3, true}, 10, 2}, // source pixels too far apart to share a vector load
    };
    for (const Case& c : cases) {
        const vmr::FrameLayout& layout = c.layout;
        std::vector<uint8_t> bytes(static_cast<size_t>(layout.stride) * (layout.height - 1)
            + static_cast<size_t>(layout.width) * layout.bytesPerPixel);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 37 + i / 7);
        std::vector<uint32_t> expected(static_cast<size_t>(c.targetWidth) * c.targetHeight);
        for (int y = 0; y < c.targetHeight; ++y)
            for (int x = 0; x < c.targetWidth; ++x)
                expected[static_cast<size_t>(y) * c.targetWidth + x]
                    = ReferencePixel(layout, bytes, x, y, c.targetWidth, c.targetHeight);
        for (const platform::CpuLevel level : ProcessorCpuLevels()) {
            const ForcedCpuLevel forced(level);
            std::vector<uint32_t> taken(expected.size());
            FrameScaler().Scale(layout, bytes.data(), taken.data(), c.targetWidth, c.targetHeight,
                static_cast<size_t>(c.targetWidth) * sizeof(uint32_t));
            for (size_t i = 0; i < expected.size(); ++i) {
                ASSERT_EQ(taken[i], expected[i])
                    << layout.width << "x" << layout.height << " to " << c.targetWidth << "x"
                    << c.targetHeight << " at " << i % c.targetWidth << "," << i / c.targetWidth << " "
                    << platform::CpuLevelName(level);
            }
        }
    }
}

// Filtering keeps the picture's colours: a flat frame stays flat whatever the scale, and an
// enlarged edge between two colours passes through the colours between them, none outside.
TEST(FrameScalerTest, AFlatFrameStaysFlatAndAnEnlargedEdgeRampsBetweenItsColours)
{
    std::vector<uint8_t> flat(static_cast<size_t>(11) * 7 * 3);
    for (size_t i = 0; i < flat.size(); ++i)
        flat[i] = static_cast<uint8_t>(i % 3 == 0 ? 10 : i % 3 == 1 ? 200 : 255);
    std::vector<uint32_t> shown(static_cast<size_t>(29) * 5);
    FrameScaler().Scale({11, 7, 33, 3, true}, flat.data(), shown.data(), 29, 5, 29 * sizeof(uint32_t));
    for (const uint32_t pixel : shown)
        ASSERT_EQ(pixel, 0xFFFFC80Au);

    // One row: black, black, white, white; enlarged eight times across.
    const uint8_t edge[] = {0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255};
    std::vector<uint32_t> row(32);
    FrameScaler().Scale({4, 1, 12, 3, true}, edge, row.data(), 32, 1, 32 * sizeof(uint32_t));
    int ramp = 0;
    for (size_t x = 1; x < row.size(); ++x) {
        ASSERT_GE(row[x] & 0xFF, row[x - 1] & 0xFF) << x;
        ramp += (row[x] & 0xFF) != 0 && (row[x] & 0xFF) != 255 ? 1 : 0;
    }
    EXPECT_EQ(ramp, 8) << "the edge spreads over one source pixel's width, eight target pixels";
}

} // namespace
