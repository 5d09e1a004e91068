#pragma once
// Lays a test camera frame out as its media type's subtype: bottom-up RGB24 and RGB32 DIBs,
// top-down YUY2, NV12 and I420 (BT.601 limited range, chroma averaged over the pixels it
// serves) and MJPG through libjpeg-turbo. One encoder per streaming thread.
#include "platform/capture/CaptureFormats.h"

#include <cstddef>
#include <cstdint>

namespace platform {

class TestCameraEncoder {
public:
    explicit TestCameraEncoder(const CaptureFormat& format);
    ~TestCameraEncoder();
    TestCameraEncoder(const TestCameraEncoder&) = delete;
    TestCameraEncoder& operator=(const TestCameraEncoder&) = delete;

    // bgr: top-down rows of width * 3 bytes. Gives the bytes written to out, or 0 when the
    // frame does not fit in capacity or cannot be compressed. [streaming thread]
    size_t Encode(const uint8_t* bgr, uint8_t* out, size_t capacity);

private:
    CaptureFormat m_format;
    void* m_compressor = nullptr; // turbojpeg handle, MJPG only
    unsigned char* m_jpeg = nullptr; // its reused output buffer
    unsigned long m_jpegCapacity = 0;
};

} // namespace platform
