#pragma once
// Memory-mapped streaming from a V4L2 device on a thread of its own: each filled buffer is
// handed to a callback with the driver's time stamp, then queued again.
#include "platform/capture/CaptureError.h"
#include "platform/capture/V4l2Device.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace platform {

struct CapturedFrame {
    // The mapped buffer: valid only during the callback, which must not keep it.
    const uint8_t* data = nullptr;
    size_t size = 0;
    // The driver's time stamp (the monotonic clock on current drivers), 100 ns units.
    int64_t timestamp = 0;
    uint32_t sequence = 0;
};

class CaptureStream {
public:
    // [streaming thread]
    using FrameCallback = std::function<void(const CapturedFrame& frame)>;
    // Called once when the stream stops by itself (device gone, persistent I/O failure);
    // no frame follows. [streaming thread]
    using ErrorCallback = std::function<void(CaptureError error)>;

    static constexpr uint32_t kBufferCount = 4;

    // device is borrowed and outlives the stream; its format is set beforehand.
    explicit CaptureStream(V4l2Device& device)
        : m_device(device)
    {
    }
    // Stops the stream. [control thread]
    ~CaptureStream();
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;

    // Maps the buffers, starts the device and the streaming thread. Busy when another program
    // holds the device. Nothing is left mapped on failure. [control thread]
    CaptureError Start(FrameCallback onFrame, ErrorCallback onError);
    // Ends the thread (waiting for a callback in progress), stops the device and frees the
    // buffers; harmless when not started or already stopped by an error. [control thread,
    // never from a callback]
    void Stop();

private:
    struct Buffer {
        void* address = nullptr;
        size_t length = 0;
    };

    void Run(); // [streaming thread]
    bool Deliver(const v4l2_buffer& buffer); // [streaming thread]
    void ReleaseBuffers();

    V4l2Device& m_device;
    FrameCallback m_onFrame;
    ErrorCallback m_onError;
    std::vector<Buffer> m_buffers; // written only while no thread runs
    std::atomic<bool> m_stopping {false};
    bool m_streaming = false;
    std::thread m_thread;
};

} // namespace platform
