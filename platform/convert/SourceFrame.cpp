#include "platform/convert/SourceFrame.h"

namespace platform {

bool IsPlausibleFrameSize(int width, int height)
{
    return width > 0 && height > 0 && width <= kMaxFrameDimension && height <= kMaxFrameDimension;
}

size_t Rgb24FrameBytes(int width, int height)
{
    return static_cast<size_t>(width) * 3 * static_cast<size_t>(height);
}

int64_t EffectiveStride(int stride, int64_t tightRow)
{
    if (stride == 0)
        return tightRow;
    return stride < tightRow ? -1 : stride;
}

} // namespace platform
