#pragma once
// What a webcam can deliver, as the source filter will offer it: every (pixel format, frame
// size, frame interval) in the device's order, with the figures a video media type states.
#include "platform/capture/CaptureError.h"
#include "platform/capture/V4l2Device.h"

#include <cstdint>
#include <vector>

namespace platform {

struct CaptureFormat {
    uint32_t pixelFormat = 0; // V4L2 FOURCC
    uint32_t compression = 0; // the media type's biCompression (YUY2, MJPG, NV12, I420)
    uint16_t bitCount = 0; // the media type's biBitCount
    int32_t width = 0;
    int32_t height = 0;
    // Seconds per frame as a fraction; 0/0 when the device names no interval for the size.
    uint32_t intervalNumerator = 0;
    uint32_t intervalDenominator = 0;
    int64_t averageTimePerFrame = 0; // 100 ns units; 0 when unknown
    // width * height * bitCount * frames per second, truncated; 0 when the interval is
    // unknown, saturated at the largest 32-bit value.
    uint32_t bitRate = 0;
};

// Lists every offer of the device. Pixel formats without a converter to RGB24 and sizes or
// intervals that make no sense are left out. A stepwise or continuous range of sizes or
// intervals contributes its two ends, smallest first.
std::vector<CaptureFormat> EnumerateCaptureFormats(V4l2Device& device);

// Puts the formats of each frame size in order of their frame rate, fastest first, as a
// driver that offers its best format first would; formats of equal rate (unknown rates
// last) keep their order, and each size keeps the places its formats held, so the sizes are
// listed as before. Whoever takes the first format of a size so gets its fastest.
void OrderFastestFirstPerSize(std::vector<CaptureFormat>& formats);

// The format the driver settled on.
struct ActiveFormat {
    uint32_t pixelFormat = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t bytesPerLine = 0;
    uint32_t imageSize = 0;
};

// Sets the pixel format and size, then the frame interval where one is known and the driver
// takes intervals. Fails with Unsupported when the driver settles on another format or size.
CaptureError SetCaptureFormat(V4l2Device& device, const CaptureFormat& format, ActiveFormat& active);

} // namespace platform
