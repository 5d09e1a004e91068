/*
 * Converts a bottom-up RGB32 frame to RGB24 one row at a time through the active row kernels. It
 * checks the buffers and the source stride before it reads any pixel, and the rows keep their
 * order.
 */
#include "platform/convert/ConvertKernels.h"
#include "platform/convert/RowKernels.h"

namespace platform {

bool Rgb32ToRgb24(const SourceFrame& source, uint8_t* rgb24, size_t rgb24Size)
{
    if (!HasPlausibleBuffers(source, rgb24, rgb24Size))
        return false;
    const int w = source.width;
    const int h = source.height;
    // Four bytes a pixel: a width of 640 gives a tight row of 2560 bytes, and any stride given
    // must be at least that.
    const int64_t stride = PackedStride(source, static_cast<int64_t>(w) * 4);
    if (stride < 0)
        return false;
    const size_t outRow = static_cast<size_t>(w) * 3;
    const RowKernels& rows = ActiveRowKernels();
    // Both sides are bottom-up: row y maps to row y.
    for (int y = 0; y < h; ++y)
        rows.rgb32(source.data + stride * y, w, rgb24 + outRow * static_cast<size_t>(y));
    return true;
}

} // namespace platform
