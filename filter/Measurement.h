#pragma once
// The measurement for the automatic white-paper setup: once armed, it lets three frames pass,
// then measures two (the brightness-histogram entropy of the second and the mean colour of the
// bright samples of both), and takes every one of the five frames away from the keying.
#include "platform/com/ComTypes.h"

#include <cstdint>
#include <mutex>

// What one measured frame contributes, sampled on every second row and column.
struct FrameMeasurement {
    int32_t entropy = 0; // entropy x 1000 of the brightness histogram, truncated
    int64_t brightSumRed = 0;
    int64_t brightSumGreen = 0;
    int64_t brightSumBlue = 0;
    int64_t brightCount = 0; // samples whose three channels all exceed 200
};

// Measures one bottom-up RGB24 frame of width x height pixels (rows of width * 3 bytes).
FrameMeasurement MeasureFrame(const uint8_t* frame, int32_t width, int32_t height);

// The measurement fields of CEZrgb24 (m_measuring, m_measureFrameCount, m_measuredFrames,
// m_brightSumRed/Green/Blue, m_brightCount, m_measuredEntropy) with their gate. The sums are
// 64-bit so two frames of any size add up without overflow. Start and Get run on the user
// interface thread while frames are measured on the streaming thread; a short lock that never
// waits for the user interface keeps them apart.
class Measurement {
public:
    // Arms the measurement anew, dropping any measurement in progress. UI thread.
    void Start();

    // S_FALSE, writing nothing, until two frames have been measured (also before the first
    // Start); then the entropy, the mean bright red, green and blue, 0.0 in reserved, and S_OK.
    // E_POINTER, writing nothing, when an output is NULL. UI thread.
    HRESULT Get(int32_t* entropy, int32_t* red, int32_t* green, int32_t* blue, double* reserved) const;

    // The measurement step of a frame: true when the measurement is armed and took the frame,
    // which then leaves unchanged and goes through no other step. Streaming thread.
    bool TakeFrame(const uint8_t* frame, int32_t width, int32_t height);

private:
    static constexpr int32_t kSkippedFrames = 3;
    static constexpr int32_t kMeasuredFrames = 2;

    mutable std::mutex m_lock;
    bool m_measuring = false;
    int32_t m_measureFrameCount = 0;
    int32_t m_measuredFrames = 0;
    int64_t m_brightSumRed = 0;
    int64_t m_brightSumGreen = 0;
    int64_t m_brightSumBlue = 0;
    int64_t m_brightCount = 0;
    int32_t m_measuredEntropy = 0;
};
