/*
 * Measures frames for the white-paper setup. MeasureFrame samples every second row and column,
 * counts the mean of the three channels in a histogram and sums the samples whose channels all
 * exceed 200. TakeFrame, under the lock, lets the first three armed frames pass unmeasured, adds
 * the results of the next two, then disarms. Start resets the state and Get reads it under the
 * same lock.
 */
#include "filter/Measurement.h"

#include <array>
#include <cmath>
#include <cstddef>

FrameMeasurement MeasureFrame(const uint8_t* frame, int32_t width, int32_t height)
{
    FrameMeasurement result;
    std::array<int32_t, 256> histogram {};
    // Sampling stops three rows and three columns short of the far edges.
    for (int32_t y = 0; y < height - 3; y += 2) {
        for (int32_t x = 0; x < width - 3; x += 2) {
            const uint8_t* p = frame + (ptrdiff_t(y) * width + x) * 3;
            const int32_t blue = p[0], green = p[1], red = p[2];
            ++histogram[(red + green + blue) / 3];
            if (red > 200 && green > 200 && blue > 200) {
                result.brightSumRed += red;
                result.brightSumGreen += green;
                result.brightSumBlue += blue;
                ++result.brightCount;
            }
        }
    }
    // N estimates the sample count: a uniform frame measures a small entropy, not 0.
    const int64_t n = int64_t {width} * height / 4;
    double sum = 0;
    for (const int32_t count : histogram) {
        // The natural log gives nats, so samples split evenly over two bins give about 0.693,
        // stored as 693.
        if (count > 0)
            sum += (double(count) / double(n)) * std::log(double(n) / double(count));
    }
    result.entropy = static_cast<int32_t>(sum * 1000.0);
    return result;
}

void Measurement::Start()
{
    std::lock_guard lock(m_lock);
    m_measuring = true;
    m_measureFrameCount = 0;
    m_measuredFrames = 0;
    m_brightSumRed = m_brightSumGreen = m_brightSumBlue = 0;
    m_brightCount = 0;
    m_measuredEntropy = 0;
}

HRESULT Measurement::Get(
    int32_t* entropy, int32_t* red, int32_t* green, int32_t* blue, double* reserved) const
{
    if (!entropy || !red || !green || !blue || !reserved)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    if (m_measuredFrames < kMeasuredFrames)
        return S_FALSE;
    // With no bright samples, each mean is 0 instead of a division by zero.
    const auto mean = [this](int64_t sum) { return m_brightCount > 0 ? int32_t(sum / m_brightCount) : 0; };
    *entropy = m_measuredEntropy;
    *red = mean(m_brightSumRed);
    *green = mean(m_brightSumGreen);
    *blue = mean(m_brightSumBlue);
    *reserved = 0.0;
    return S_OK;
}

bool Measurement::TakeFrame(const uint8_t* frame, int32_t width, int32_t height)
{
    std::lock_guard lock(m_lock);
    if (!m_measuring)
        return false;
    // Frame counts 0, 1 and 2 are skipped, yet still return true, so these frames are also kept
    // away from the keying.
    if (m_measureFrameCount++ < kSkippedFrames)
        return true;
    const FrameMeasurement frameResult = MeasureFrame(frame, width, height);
    m_brightSumRed += frameResult.brightSumRed;
    m_brightSumGreen += frameResult.brightSumGreen;
    m_brightSumBlue += frameResult.brightSumBlue;
    m_brightCount += frameResult.brightCount;
    // The entropy is the last measured frame's; the sums cover both.
    m_measuredEntropy = frameResult.entropy;
    // Get reports S_OK only once this second measured frame has been added.
    if (++m_measuredFrames == kMeasuredFrames)
        m_measuring = false;
    return true;
}
