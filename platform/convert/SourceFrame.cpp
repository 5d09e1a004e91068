/*
 * Implements the size rules that every kernel calls before any pixel access: dimension limits,
 * output byte counts and stride checks.
 */
#include "platform/convert/SourceFrame.h"

namespace platform {

bool IsPlausibleFrameSize(int width, int height)
{
    return width > 0 && height > 0 && width <= kMaxFrameDimension && height <= kMaxFrameDimension;
}

size_t Rgb24FrameBytes(int width, int height)
{
    // Widened to size_t before the multiply: at the 16384 limit the result is 16384 * 3 * 16384 =
    // 805306368 bytes.
    return static_cast<size_t>(width) * 3 * static_cast<size_t>(height);
}

int64_t EffectiveStride(int stride, int64_t tightRow)
{
    if (stride == 0)
        return tightRow;
    return stride < tightRow ? -1 : stride;
}

bool HasPlausibleBuffers(const SourceFrame& source, const uint8_t* rgb24, size_t rgb24Size)
{
    return source.data && rgb24 && IsPlausibleFrameSize(source.width, source.height)
        && rgb24Size >= Rgb24FrameBytes(source.width, source.height);
}

int64_t PackedStride(const SourceFrame& source, int64_t tightRow)
{
    const int64_t stride = EffectiveStride(source.stride, tightRow);
    // The last row needs only its pixels, not its padding. A 640-wide YUY2 frame with stride 1344
    // and height 480 needs 1344 * 479 + 1280 = 645056 bytes. Height must be at least 1.
    if (stride < 0 || source.size < static_cast<uint64_t>(stride * (source.height - 1) + tightRow))
        return -1;
    return stride;
}

} // namespace platform
