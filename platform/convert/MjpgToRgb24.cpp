#include "platform/convert/ConvertKernels.h"

#include <climits>
#include <turbojpeg.h>

namespace platform {

namespace {

// A fresh decompressor for every frame: a reused one keeps the Huffman tables of the frame
// before, which then decode a frame without tables of its own (as many webcams send) into
// garbage. Creating one costs well under a microsecond.
class Decompressor {
public:
    Decompressor()
        : m_handle(tjInitDecompress())
    {
    }
    ~Decompressor()
    {
        if (m_handle)
            tjDestroy(m_handle);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    tjhandle Get() const { return m_handle; }

private:
    tjhandle m_handle;
};

} // namespace

bool MjpgToRgb24(const SourceFrame& source, uint8_t* rgb24, size_t rgb24Size)
{
    const int w = source.width;
    const int h = source.height;
    if (!HasPlausibleBuffers(source, rgb24, rgb24Size) || source.size == 0 || source.size > ULONG_MAX)
        return false;
    const Decompressor decompressor;
    tjhandle handle = decompressor.Get();
    if (!handle)
        return false;
    const unsigned long size = static_cast<unsigned long>(source.size);
    int jpegWidth = 0;
    int jpegHeight = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(handle, source.data, size, &jpegWidth, &jpegHeight, &subsampling, &colorspace)
        != 0)
        return false;
    // A frame of another size than the one negotiated would not fit the output.
    if (jpegWidth != w || jpegHeight != h)
        return false;
    // Warnings stop the decode: a truncated or damaged frame is dropped, never shown half grey.
    // The scan limit keeps a hostile progressive stream from taking unbounded time.
    const int flags = TJFLAG_BOTTOMUP | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    return tjDecompress2(handle, source.data, size, rgb24, w, w * 3, h, TJPF_BGR, flags) == 0;
}

} // namespace platform
