/*
 * Turns percentages into camera values and back by widening each 32-bit operand to 64 bits before
 * subtracting or multiplying, then clamping the result into the 32-bit range. For example, a range
 * of -100 to 100 with step 10 and 37 percent gives a span of 200 and -100 + 7400 / 100 = -26, and
 * then 10 * (-26 / 10) = -20.
 */
#include "app/CameraPercent.h"

#include <algorithm>
#include <limits>

namespace {

int32_t Saturate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(
        value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

int32_t CameraValue(const CameraRange& range, int64_t numerator, int64_t denominator)
{
    const int64_t span = int64_t {range.maximum} - range.minimum;
    // |span * numerator| stays far below 2^63 for any 32-bit span and numerator.
    int64_t value = range.minimum + span * numerator / denominator;
    if (range.step > 1)
        value = range.step * (value / range.step);
    return Saturate(value);
}

int32_t DefaultPercent(const CameraRange& range)
{
    const int64_t span = int64_t {range.maximum} - range.minimum;
    // For example, a range of 0 to 255 with default 128 gives 12800 / 255 = 50.
    return Saturate((int64_t {range.defaultValue} - range.minimum) * 100 / span);
}
