/*
 * Turns one CaptureFormat into the DirectShow structures that describe it: the subtype GUID, the
 * frame size in bytes, a VideoInfo media type and a stream-caps record. It also supplies the test
 * that maps a requested media type back to a format. Every function reads only its arguments.
 */
#include "platform/capture/CaptureMediaTypes.h"

#include "platform/convert/FormatConverters.h"

#include <algorithm>
#include <limits>

namespace platform {

namespace {

// JPEG headers and tables on top of the worst-case image data.
constexpr uint64_t kJpegOverhead = 65536;

uint32_t Saturate(uint64_t value)
{
    return static_cast<uint32_t>(std::min<uint64_t>(value, std::numeric_limits<uint32_t>::max()));
}

} // namespace

GUID CaptureSubtype(const CaptureFormat& format)
{
    if (format.compression == kCompressionRgb)
        return format.bitCount == 32 ? MEDIASUBTYPE_RGB32 : MEDIASUBTYPE_RGB24;
    // Starts from FourccSubtype with a zero code and writes the compression FOURCC into Data1.
    GUID subtype = FourccSubtype(0, 0, 0, 0);
    subtype.Data1 = format.compression;
    return subtype;
}

uint32_t CaptureFrameBytes(const CaptureFormat& format)
{
    // Negative dimensions count as zero. For example, 640x480 at 16 bits gives 614,400 bytes, and
    // MJPG at 1920x1080 gives 1920*1080*3 + 65,536 = 6,286,336.
    const uint64_t pixels = static_cast<uint64_t>(std::max(format.width, 0)) * std::max(format.height, 0);
    if (format.compression == MakeFourcc('M', 'J', 'P', 'G'))
        return Saturate(pixels * 3 + kJpegOverhead);
    return Saturate(pixels * format.bitCount / 8);
}

CMediaType CaptureMediaType(const CaptureFormat& format)
{
    CMediaType type;
    type.SetType(&MEDIATYPE_Video);
    const GUID subtype = CaptureSubtype(format);
    type.SetSubtype(&subtype);
    type.SetFormatType(&FORMAT_VideoInfo);
    const uint32_t bytes = CaptureFrameBytes(format);
    // Compressed frames vary in length, so only uncompressed types state a fixed sample size;
    // biSizeImage still gets the MJPG bound.
    if (format.compression == MakeFourcc('M', 'J', 'P', 'G'))
        type.SetVariableSize();
    else
        type.SetSampleSize(bytes);
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    // If the format block cannot be allocated, the type goes back with its major type and subtype
    // set but no VIDEOINFOHEADER.
    if (!info)
        return type;
    info->rcSource = {0, 0, format.width, format.height};
    info->rcTarget = info->rcSource;
    info->dwBitRate = format.bitRate;
    info->AvgTimePerFrame = format.averageTimePerFrame;
    BITMAPINFOHEADER& header = info->bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = format.width;
    header.biHeight = format.height;
    header.biPlanes = 1;
    header.biBitCount = format.bitCount;
    header.biCompression = format.compression;
    header.biSizeImage = bytes;
    return type;
}

VIDEO_STREAM_CONFIG_CAPS CaptureStreamCaps(const CaptureFormat& format)
{
    VIDEO_STREAM_CONFIG_CAPS caps {};
    caps.guid = FORMAT_VideoInfo;
    const SIZE size {format.width, format.height};
    caps.InputSize = size;
    caps.MinCroppingSize = size;
    caps.MaxCroppingSize = size;
    caps.CropGranularityX = 1;
    caps.CropGranularityY = 1;
    caps.CropAlignX = 1;
    caps.CropAlignY = 1;
    caps.MinOutputSize = size;
    caps.MaxOutputSize = size;
    // Each record describes one fixed size and one interval, so every minimum equals its maximum.
    caps.MinFrameInterval = format.averageTimePerFrame;
    caps.MaxFrameInterval = format.averageTimePerFrame;
    const LONG bits = static_cast<LONG>(std::min<uint32_t>(format.bitRate, std::numeric_limits<LONG>::max()));
    caps.MinBitsPerSecond = bits;
    caps.MaxBitsPerSecond = bits;
    return caps;
}

bool TypeMatchesFormat(const AM_MEDIA_TYPE& type, const CaptureFormat& format)
{
    const VIDEOINFOHEADER* info = VideoInfoOf(type);
    if (!info || type.majortype != MEDIATYPE_Video || type.subtype != CaptureSubtype(format))
        return false;
    if (info->bmiHeader.biWidth != format.width || info->bmiHeader.biHeight != format.height)
        return false;
    // A zero AvgTimePerFrame accepts any interval. Heights are compared as signed values, so a
    // negative biHeight does not match.
    return info->AvgTimePerFrame == 0 || info->AvgTimePerFrame == format.averageTimePerFrame;
}

} // namespace platform
