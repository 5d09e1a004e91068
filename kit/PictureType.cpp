/*
 * Recognises the kit's picture media type and builds it from a size and frame rate through the
 * platform's capture type builder.
 */
#include "kit/PictureType.h"

#include "kit/Picture.h"
#include "platform/capture/CaptureMediaTypes.h"

namespace kit {

bool IsPictureType(const AM_MEDIA_TYPE& type)
{
    if (type.majortype != MEDIATYPE_Video || type.subtype != MEDIASUBTYPE_RGB24)
        return false;
    const VIDEOINFOHEADER* info = VideoInfoOf(type);
    if (!info)
        return false;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // A positive biHeight marks a bottom-up picture, so top-down types are refused.
    return header.biBitCount == 24 && header.biCompression == BI_RGB && header.biWidth > 0 && header.biHeight > 0
        && header.biWidth <= kMaxPictureSide && header.biHeight <= kMaxPictureSide;
}

CMediaType PictureType(int width, int height, int framesPerSecond)
{
    platform::CaptureFormat format;
    format.compression = BI_RGB;
    format.bitCount = 24;
    format.width = width;
    format.height = height;
    // In 100 ns units: 30 frames a second gives 333333.
    format.averageTimePerFrame = 10000000 / framesPerSecond;
    format.bitRate = static_cast<uint32_t>(static_cast<uint64_t>(width) * height * 24 * framesPerSecond);
    return platform::CaptureMediaType(format);
}

} // namespace kit
