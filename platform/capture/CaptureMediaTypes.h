#pragma once
// How a capture format is stated to the graph: a FORMAT_VideoInfo media type with its bit
// rate and frame interval, and the 128-byte capability record beside it.
#include "platform/capture/CaptureFormats.h"
#include "platform/dshow/Capture.h"
#include "platform/strmbase/CMediaType.h"

namespace platform {

// The media subtype of a format's biCompression and biBitCount (RGB24 and RGB32 for
// uncompressed frames, the FOURCC subtype otherwise).
GUID CaptureSubtype(const CaptureFormat& format);
// Bytes of one frame: exact for uncompressed formats, a bound for MJPG. Saturates at the
// largest 32-bit value.
uint32_t CaptureFrameBytes(const CaptureFormat& format);

CMediaType CaptureMediaType(const CaptureFormat& format);
VIDEO_STREAM_CONFIG_CAPS CaptureStreamCaps(const CaptureFormat& format);

// Whether type asks for this format: same subtype and size, and the same frame interval
// when the type names one.
bool TypeMatchesFormat(const AM_MEDIA_TYPE& type, const CaptureFormat& format);

} // namespace platform
