#pragma once
// Truncation toward zero of a double into a 32-bit field. Settings reach the frame work
// unchecked, so a quotient can be infinite or far out of range: such values saturate (and a
// value that is not a number gives 0) instead of being undefined.
#include <cstdint>
#include <limits>

namespace filter {

constexpr int32_t TruncateToInt32(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

constexpr int32_t SaturateToInt32(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace filter
