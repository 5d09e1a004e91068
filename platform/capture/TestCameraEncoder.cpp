/*
 * Turns a top-down BGR frame into the bytes of one capture subtype. For MJPG only, the constructor
 * prepares a libjpeg-turbo compressor and a worst-case output buffer. Encode then either
 * compresses into that buffer and copies the result out, or checks the raw size from
 * CaptureFrameBytes and dispatches on compression to the RGB, YUY2 or planar writers. It returns
 * the bytes written, or 0.
 */
#include "platform/capture/TestCameraEncoder.h"

#include "platform/capture/CaptureMediaTypes.h"
#include "platform/convert/FormatConverters.h"

#include <cstring>
#include <turbojpeg.h>

namespace platform {

namespace {

constexpr int kJpegQuality = 90;

struct Yuv {
    int y, u, v;
};

// Integer form of the conversion, with 8 fractional bits and +128 added for rounding before the
// shift. White (255,255,255) gives Y 235 and U = V = 128; black gives Y 16.
Yuv ToYuv(const uint8_t* bgr)
{
    const int b = bgr[0], g = bgr[1], r = bgr[2];
    return {((66 * r + 129 * g + 25 * b + 128) >> 8) + 16, ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128,
        ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128};
}

// Chroma of a block of 2^Shift pixels: the mean of theirs, rounded.
template <int Shift> struct ChromaSum {
    int u = 0, v = 0;
    void Add(const Yuv& yuv)
    {
        u += yuv.u;
        v += yuv.v;
    }
    // Adding half the divisor before the shift rounds to nearest: Shift 1 averages two pixels,
    // Shift 2 a two-by-two block.
    uint8_t U() const { return static_cast<uint8_t>((u + (1 << Shift >> 1)) >> Shift); }
    uint8_t V() const { return static_cast<uint8_t>((v + (1 << Shift >> 1)) >> Shift); }
};

void EncodeRgb(const uint8_t* bgr, int width, int height, int bytesPerPixel, uint8_t* out)
{
    for (int y = 0; y < height; ++y) {
        // Output row y takes source row height - 1 - y, which turns top-down rows into a bottom-up
        // DIB; RGB32 adds a zero fourth byte to each pixel.
        const uint8_t* from = bgr + static_cast<size_t>(height - 1 - y) * width * 3;
        uint8_t* to = out + static_cast<size_t>(y) * width * bytesPerPixel;
        if (bytesPerPixel == 3) {
            std::memcpy(to, from, static_cast<size_t>(width) * 3);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            std::memcpy(to + x * 4, from + x * 3, 3);
            to[x * 4 + 3] = 0;
        }
    }
}

void EncodeYuy2(const uint8_t* bgr, int width, int height, uint8_t* out)
{
    // Walks the frame as one run of pixel pairs, each pair becoming four bytes Y0 U Y1 V; this
    // relies on an even width, so that no pair straddles two rows.
    for (size_t i = 0; i < static_cast<size_t>(width) * height; i += 2, bgr += 6, out += 4) {
        const Yuv left = ToYuv(bgr);
        const Yuv right = ToYuv(bgr + 3);
        ChromaSum<1> chroma;
        chroma.Add(left);
        chroma.Add(right);
        out[0] = static_cast<uint8_t>(left.y);
        out[1] = chroma.U();
        out[2] = static_cast<uint8_t>(right.y);
        out[3] = chroma.V();
    }
}

// NV12 interleaves U and V in one plane; I420 keeps a U plane and then a V plane.
void EncodePlanar(const uint8_t* bgr, int width, int height, bool interleaved, uint8_t* out)
{
    const size_t lumaBytes = static_cast<size_t>(width) * height;
    uint8_t* chroma = out + lumaBytes;
    const size_t chromaWidth = static_cast<size_t>(width) / 2;
    for (int y = 0; y < height; y += 2) {
        for (int x = 0; x < width; x += 2) {
            ChromaSum<2> sum;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const size_t at = static_cast<size_t>(y + dy) * width + x + dx;
                    const Yuv yuv = ToYuv(bgr + at * 3);
                    out[at] = static_cast<uint8_t>(yuv.y);
                    sum.Add(yuv);
                }
            }
            // Each chroma row holds width / 2 blocks. At 640x480, the block at x = 2, y = 2 is
            // number 321: NV12 writes its U and V at chroma bytes 642 and 643, while I420 writes U
            // at 321 and V at 76,800 + 321, since the U plane is a quarter of the 307,200 luma
            // bytes.
            const size_t block = static_cast<size_t>(y / 2) * chromaWidth + x / 2;
            if (interleaved) {
                chroma[block * 2] = sum.U();
                chroma[block * 2 + 1] = sum.V();
            } else {
                chroma[block] = sum.U();
                chroma[lumaBytes / 4 + block] = sum.V();
            }
        }
    }
}

} // namespace

TestCameraEncoder::TestCameraEncoder(const CaptureFormat& format)
    : m_format(format)
{
    if (format.compression != MakeFourcc('M', 'J', 'P', 'G'))
        return;
    // The worst case once, so no frame reallocates.
    m_compressor = tjInitCompress();
    // tjBufSize gives the largest JPEG this size can take with 4:2:2 subsampling, or (unsigned
    // long)-1 on error; in that case no buffer is allocated and Encode returns 0 for every frame.
    m_jpegCapacity = tjBufSize(format.width, format.height, TJSAMP_422);
    if (m_jpegCapacity != static_cast<unsigned long>(-1))
        m_jpeg = tjAlloc(static_cast<int>(m_jpegCapacity));
}

TestCameraEncoder::~TestCameraEncoder()
{
    if (m_compressor)
        tjDestroy(m_compressor);
    tjFree(m_jpeg);
}

size_t TestCameraEncoder::Encode(const uint8_t* bgr, uint8_t* out, size_t capacity)
{
    const int width = m_format.width;
    const int height = m_format.height;
    if (m_format.compression == MakeFourcc('M', 'J', 'P', 'G')) {
        unsigned long size = m_jpegCapacity;
        // TJFLAG_NOREALLOC makes compression fail rather than grow m_jpeg, so the buffer stays the
        // one the constructor allocated; a result larger than capacity also gives 0.
        if (!m_compressor || !m_jpeg
            || tjCompress2(m_compressor, bgr, width, width * 3, height, TJPF_BGR, &m_jpeg, &size, TJSAMP_422,
                   kJpegQuality, TJFLAG_NOREALLOC)
                != 0
            || size > capacity)
            return 0;
        std::memcpy(out, m_jpeg, size);
        return size;
    }
    const size_t bytes = CaptureFrameBytes(m_format);
    if (bytes > capacity)
        return 0;
    switch (m_format.compression) {
    case kCompressionRgb:
        EncodeRgb(bgr, width, height, m_format.bitCount / 8, out);
        break;
    case MakeFourcc('Y', 'U', 'Y', '2'):
        EncodeYuy2(bgr, width, height, out);
        break;
    case MakeFourcc('N', 'V', '1', '2'):
        EncodePlanar(bgr, width, height, true, out);
        break;
    case MakeFourcc('I', '4', '2', '0'):
        EncodePlanar(bgr, width, height, false, out);
        break;
    default:
        return 0;
    }
    return bytes;
}

} // namespace platform
