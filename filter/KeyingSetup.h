#pragma once
// The rules of the frame sequence that set up the keying pass: the keying block size, the clip
// margins and the schedule of the key-colour estimation.
#include <cstdint>

// The keying step in pixels: 2 x 2 blocks on frames wider than 1000 px (one decision serves
// four pixels), single pixels otherwise and whenever the output is the background alone.
int32_t KeyingBlockSize(int32_t width, bool showOnlyBackground);

// Columns x < clipLeftMargin and x > width - clipRightMargin always show the background.
struct ClipMargins {
    int32_t clipLeftMargin;
    int32_t clipRightMargin;
};

// clipLeft, clipRight: the clip sliders as fractions of the frame width (0 and 1 clip
// nothing). A margin beyond the frame is held at width + 1, which clips every column all the
// same, so clip values outside 0..1 never overflow an integer.
ClipMargins ComputeClipMargins(int32_t width, double clipLeft, double clipRight);

// The estimation schedule: a counter of frames since the last estimate. Set to
// kKeyEstimateRequested (at creation, and by the frame that takes over new SetKeying values)
// it makes the next frame estimate; after an estimate one runs on every 202nd frame. Only the
// streaming thread reads and writes it.
inline constexpr int32_t kKeyEstimateRequested = 1000;

// Counts the frame and says whether it estimates the key colour; an estimating frame restarts
// the count from 0.
bool CountFrameForKeyEstimate(int32_t& framesSinceKeyEstimate);
