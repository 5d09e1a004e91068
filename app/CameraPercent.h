#pragma once
// Camera values are stored as percentages of each property's device range. The arithmetic is
// the integer one of 32-bit values, carried out in 64 bits so wide ranges and stored values
// far out of range do not wrap; a result beyond 32 bits saturates.
#include <cstdint>

struct CameraRange {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t step = 0;
    int32_t defaultValue = 0;
    int32_t flags = 0;
};

// minimum + (maximum - minimum) * numerator / denominator, truncated toward zero, then, when
// the step exceeds 1, truncated toward zero to a multiple of the step.
int32_t CameraValue(const CameraRange& range, int64_t numerator, int64_t denominator);
// minimum + (maximum - minimum) * percent / 100, with the step rule.
inline int32_t PercentToCameraValue(const CameraRange& range, int32_t percent)
{
    return CameraValue(range, percent, 100);
}
// The percentage that gives the device default: (default - minimum) * 100 / (maximum -
// minimum), truncated; the caller checks that maximum differs from minimum.
int32_t DefaultPercent(const CameraRange& range);
