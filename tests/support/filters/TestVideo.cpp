/*
 * Builds the RGB24 media type and the frame pattern the test filters share, and answers a pin's
 * request for its offered types. FrameBytes uses the absolute height, so a top-down type gets the
 * same sample size. Rgb24Type derives its sample size, bit rate and image size from that count.
 */
#include "tests/support/filters/TestVideo.h"

#include "platform/dshow/DshowResults.h"

#include <cstdlib>

namespace testfilters {

LONG FrameBytes(LONG width, LONG height)
{
    // The default 8 x 4 frame is 96 bytes; rows are not padded to a multiple of four bytes.
    return width * std::abs(height) * 3;
}

CMediaType Rgb24Type(LONG width, LONG height, REFERENCE_TIME frameDuration)
{
    CMediaType type;
    type.SetType(&MEDIATYPE_Video);
    type.SetSubtype(&MEDIASUBTYPE_RGB24);
    type.SetFormatType(&FORMAT_VideoInfo);
    type.SetSampleSize(static_cast<ULONG>(FrameBytes(width, height)));
    VIDEOINFOHEADER info {};
    info.rcSource = {0, 0, width, std::abs(height)};
    info.rcTarget = info.rcSource;
    info.AvgTimePerFrame = frameDuration;
    // Bits per frame times frames per second, at 10000000 units a second. 96 bytes at 333333 gives
    // 768 x 10000000 / 333333 = 23040 after integer division. The 64-bit widening keeps the
    // product from overflowing, and a zero or negative duration gives 0.
    info.dwBitRate = frameDuration > 0
        ? static_cast<DWORD>(static_cast<int64_t>(FrameBytes(width, height)) * 8 * 10000000 / frameDuration)
        : 0;
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // Keeps the sign, so a negative height marks a top-down frame while rcSource uses the absolute
    // value.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(FrameBytes(width, height));
    type.SetFormat(reinterpret_cast<const BYTE*>(&info), sizeof(info));
    return type;
}

void FillPattern(int index, LONG width, LONG height, BYTE* frame)
{
    for (LONG y = 0; y < height; ++y) {
        for (LONG x = 0; x < width; ++x) {
            // Pixels are packed with no row padding, and each channel wraps at 256 through the
            // BYTE cast; pixel (2, 1) of frame 1 gets 3, 3 and 5.
            BYTE* pixel = frame + (y * width + x) * 3;
            pixel[0] = static_cast<BYTE>(x + index);
            pixel[1] = static_cast<BYTE>(y + 2 * index);
            pixel[2] = static_cast<BYTE>(x * y + 3 * index);
        }
    }
}

std::vector<BYTE> PatternFrame(int index, LONG width, LONG height)
{
    std::vector<BYTE> frame(static_cast<size_t>(FrameBytes(width, height)));
    FillPattern(index, width, height, frame.data());
    return frame;
}

HRESULT OfferedType(int position, std::span<const CMediaType> offered, CMediaType* type)
{
    if (position < 0)
        return E_INVALIDARG;
    // A position equal to the count is already past the end.
    if (static_cast<size_t>(position) >= offered.size())
        return VFW_S_NO_MORE_ITEMS;
    *type = offered[static_cast<size_t>(position)];
    return S_OK;
}

HRESULT OfferedType(int position, const CMediaType& only, CMediaType* type)
{
    // Views the single type as a one-element span, so position 0 returns it and position 1 returns
    // VFW_S_NO_MORE_ITEMS.
    return OfferedType(position, std::span(&only, 1), type);
}

} // namespace testfilters
