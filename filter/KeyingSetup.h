#pragma once
// The rules of the frame sequence that set up the keying pass: the keying block size, the clip
// margins and the schedule of the key-colour estimation.
#include <atomic>
#include <cstdint>

// m_blockSize: 2 x 2 blocks on frames wider than 1000 px (one decision serves four pixels),
// single pixels otherwise and whenever the output is the background alone.
int32_t KeyingBlockSize(int32_t width, bool showOnlyBackground);

// m_clipLeftMargin and m_clipRightMargin: columns x < clipLeftMargin and x > width -
// clipRightMargin always show the background.
struct ClipMargins {
    int32_t clipLeftMargin;
    int32_t clipRightMargin;
};

// clipLeft, clipRight: m_clipLeft, m_clipRight (the clip sliders / 100). A margin beyond the
// frame is held at width + 1, which clips every column all the same, so clip values outside
// 0..100 never overflow an integer.
ClipMargins ComputeClipMargins(int32_t width, double clipLeft, double clipRight);

// The estimation schedule kept in m_framesSinceKeyEstimate: SetKeying requests an estimate for
// the next frame, after which one runs on every 202nd frame. The counter is the one value the
// user interface and the streaming thread both write, so it is atomic.
inline constexpr int32_t kKeyEstimateRequested = 1000;

// SetKeying. User-interface thread.
void RequestKeyEstimate(std::atomic<int32_t>& framesSinceKeyEstimate);

// Counts the frame and says whether it estimates the key colour. Streaming thread.
bool CountFrameForKeyEstimate(std::atomic<int32_t>& framesSinceKeyEstimate);

// Restarts the count after an estimate; a request that came in while the estimate ran is
// answered on the second frame after. Streaming thread.
void RestartKeyEstimateCount(std::atomic<int32_t>& framesSinceKeyEstimate);
