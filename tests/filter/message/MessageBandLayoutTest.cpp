/*
 * Checks the message band's layout helpers against tables: band sizes from the frame height,
 * scroll step from the frame width, whether a measured text is centred or scrolls and from where,
 * and how the scroll position wraps.
 */
#include "filter/MessageBandLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBandLayoutTest, SizesFollowTheFrameHeight)
{
    struct {
        int32_t height, strip, band;
        float em;
    } rows[] = {{240, 24, 19, 15.2f}, {480, 48, 38, 30.4f}, {720, 72, 57, 45.6f}, {1080, 108, 86, 68.8f}};
    for (const auto& r : rows) {
        const auto size = filter::MeasureMessageBand(640, r.height);
        EXPECT_EQ(size.stripHeight, r.strip) << r.height;
        EXPECT_EQ(size.messageBandHeight, r.band) << r.height;
        EXPECT_FLOAT_EQ(size.emSize, r.em) << r.height;
    }
}

TEST(MessageBandLayoutTest, ScrollStepFollowsTheFrameWidth)
{
    struct {
        int32_t width, step;
    } rows[] = {{1, 1}, {640, 1}, {799, 1}, {800, 2}, {1199, 2}, {1280, 3}, {1920, 4}};
    for (const auto& r : rows)
        EXPECT_EQ(filter::MeasureMessageBand(r.width, 480).messageScrollStep, r.step) << r.width;
}

TEST(MessageBandLayoutTest, NarrowTextIsCentredWideTextScrolls)
{
    struct {
        float measured;
        int32_t width;
        int32_t textWidth;
        bool scrolling;
        int32_t pos;
    } rows[] = {
        {200.7f, 640, 200, false, 220},
        {201.0f, 640, 201, false, 219},
        {639.9f, 640, 639, false, 0},
        {640.0f, 640, 640, true, 0},
        {9000.0f, 640, 9000, true, 0},
        {0.0f, 640, 0, false, 320},
    };
    for (const auto& r : rows) {
        const auto p = filter::PlaceMessageText(r.measured, r.width);
        EXPECT_EQ(p.messageTextWidth, r.textWidth) << r.measured;
        EXPECT_EQ(p.messageScrolling, r.scrolling) << r.measured;
        EXPECT_EQ(p.messageScrollPos, r.pos) << r.measured;
    }
}

TEST(MessageBandLayoutTest, ScrollWrapsAfterTheMeasuredWidth)
{
    int32_t pos = 0;
    std::vector<int32_t> seen;
    for (int i = 0; i < 5; ++i) {
        pos = filter::StepMessageScroll(pos, 3, 10);
        seen.push_back(pos);
    }
    // 9 + 3 = 12 wraps past width 10 to 2.
    EXPECT_EQ(seen, (std::vector<int32_t> {3, 6, 9, 2, 5}));
    EXPECT_EQ(filter::StepMessageScroll(7, 3, 0), 7) << "no width, no step";
}

} // namespace
