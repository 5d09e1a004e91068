/*
 * Converts a top-down YUY2 frame into a bottom-up RGB24 frame with one row-kernel call per source
 * row. It first checks the buffers, the even width and the source size.
 */
#include "platform/convert/ConvertKernels.h"
#include "platform/convert/RowKernels.h"

namespace platform {

bool Yuy2ToRgb24(const SourceFrame& source, uint8_t* rgb24, size_t rgb24Size)
{
    // Each 4-byte group carries two pixels that share one U and one V, so an odd width leaves the
    // last pixel without a whole group.
    if (!HasPlausibleBuffers(source, rgb24, rgb24Size) || source.width % 2 != 0)
        return false;
    const int w = source.width;
    const int h = source.height;
    // Two bytes a pixel: a width of 640 needs rows of at least 1280 bytes.
    const int64_t stride = PackedStride(source, static_cast<int64_t>(w) * 2);
    if (stride < 0)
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
