#include "platform/convert/ConvertKernels.h"
#include "platform/convert/SimdLevel.h"

namespace platform {

bool Yuy2ToRgb24(const SourceFrame& source, uint8_t* rgb24, size_t rgb24Size)
{
    const int w = source.width;
    const int h = source.height;
    if (!source.data || !rgb24 || !IsPlausibleFrameSize(w, h) || w % 2 != 0)
        return false;
    const int64_t row = static_cast<int64_t>(w) * 2;
    const int64_t stride = EffectiveStride(source.stride, row);
    if (stride < 0 || source.size < static_cast<uint64_t>(stride * (h - 1) + row)
        || rgb24Size < Rgb24FrameBytes(w, h))
        return false;
    const size_t outRow = static_cast<size_t>(w) * 3;
    const RowKernels& rows = ActiveRowKernels();
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = source.data + stride * y;
        // Top-down in, bottom-up out.
        rows.yuy2(in, w, rgb24 + outRow * static_cast<size_t>(h - 1 - y));
    }
    return true;
}

} // namespace platform
