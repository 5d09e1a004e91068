// The two 4:2:0 layouts webcams use: NV12 (interleaved chroma plane) and I420 (two chroma
// planes). Each chroma row serves two luma rows.
#include "platform/convert/ConvertKernels.h"
#include "platform/convert/RowKernels.h"

namespace platform {

namespace {

// The luma plane's stride, or -1 when the buffers, an odd side or a stride shorter than a row
// refuse the frame before its planes are looked at.
int64_t LumaStride(const SourceFrame& source, uint8_t* rgb24, size_t rgb24Size)
{
    if (!HasPlausibleBuffers(source, rgb24, rgb24Size) || source.width % 2 != 0 || source.height % 2 != 0)
        return -1;
    return EffectiveStride(source.stride, source.width);
}

} // namespace

bool Nv12ToRgb24(const SourceFrame& source, uint8_t* rgb24, size_t rgb24Size)
{
    const int64_t stride = LumaStride(source, rgb24, rgb24Size);
    if (stride < 0)
        return false;
    const int w = source.width;
    const int h = source.height;
    const int64_t chromaOffset = stride * h;
    const int64_t needed = chromaOffset + stride * (h / 2 - 1) + w;
    if (source.size < static_cast<uint64_t>(needed))
        return false;
    const size_t outRow = static_cast<size_t>(w) * 3;
    const RowKernels& rows = ActiveRowKernels();
    for (int y = 0; y < h; ++y) {
        const uint8_t* luma = source.data + stride * y;
        const uint8_t* chroma = source.data + chromaOffset + stride * (y / 2);
        rows.nv12(luma, chroma, w, rgb24 + outRow * static_cast<size_t>(h - 1 - y));
    }
    return true;
}

bool I420ToRgb24(const SourceFrame& source, uint8_t* rgb24, size_t rgb24Size)
{
    const int64_t stride = LumaStride(source, rgb24, rgb24Size);
    if (stride < 0 || stride % 2 != 0)
        return false;
    const int w = source.width;
    const int h = source.height;
    const int64_t chromaStride = stride / 2;
    const int64_t uOffset = stride * h;
    const int64_t vOffset = uOffset + chromaStride * (h / 2);
    const int64_t needed = vOffset + chromaStride * (h / 2 - 1) + w / 2;
    if (source.size < static_cast<uint64_t>(needed))
        return false;
    const size_t outRow = static_cast<size_t>(w) * 3;
    const RowKernels& rows = ActiveRowKernels();
    for (int y = 0; y < h; ++y) {
        const uint8_t* luma = source.data + stride * y;
        const int64_t chromaRow = chromaStride * (y / 2);
        rows.i420(luma, source.data + uOffset + chromaRow, source.data + vOffset + chromaRow, w,
            rgb24 + outRow * static_cast<size_t>(h - 1 - y));
    }
    return true;
}

} // namespace platform
