/*
 * Derives the keying setup from the frame width and the settings: the block size, the clip margins
 * in columns, and whether this frame estimates the key colour.
 */
#include "filter/KeyingSetup.h"

#include <algorithm>

namespace {

constexpr int32_t kWideFrame = 1000;
constexpr int32_t kEstimateEvery = 200;

int32_t TruncateMargin(double margin, int32_t width)
{
    // Margins are held to ±(width + 1) before the cast to an integer, so any clip value becomes a
    // margin that fits.
    const double limit = static_cast<double>(width) + 1;
    return static_cast<int32_t>(std::clamp(margin, -limit, limit));
}

} // namespace

int32_t KeyingBlockSize(int32_t width, bool showOnlyBackground)
{
    return width > kWideFrame && !showOnlyBackground ? 2 : 1;
}

ClipMargins ComputeClipMargins(int32_t width, double clipLeft, double clipRight)
{
    return {TruncateMargin(width * clipLeft * 0.5, width),
        TruncateMargin((width - width * clipRight) * 0.5, width)};
}

bool CountFrameForKeyEstimate(int32_t& framesSinceKeyEstimate)
{
    // The counter is compared before it is incremented. After an estimate, values 0..200 give
    // false, so the frame that finds 201 (the 202nd) estimates. A requested value of 1000
    // estimates at once.
    if (framesSinceKeyEstimate++ <= kEstimateEvery)
        return false;
    framesSinceKeyEstimate = 0;
    return true;
}
