#include "platform/capture/CaptureStream.h"

#include <cerrno>

namespace platform {

namespace {

// Long enough to idle cheaply, short enough that a camera which stops delivering costs
// nothing: Stop interrupts the wait anyway.
constexpr int kWaitMs = 1000;
// Dequeue failures in a row after which the stream is given up.
constexpr int kMaxTransientFailures = 30;

v4l2_buffer EmptyBuffer()
{
    v4l2_buffer buffer {};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    return buffer;
}

} // namespace

CaptureStream::~CaptureStream()
{
    Stop();
}

CaptureError CaptureStream::Start(FrameCallback onFrame, ErrorCallback onError)
{
    if (m_streaming || !onFrame)
        return CaptureError::InvalidArgument;
    v4l2_requestbuffers request {};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (const int error = m_device.RequestBuffers(request))
        return CaptureErrorFromErrno(error);
    // The driver may grant fewer; one buffer alone would drop every other frame.
    if (request.count < 2 || request.count > 32) {
        ReleaseBuffers();
        return CaptureError::OutOfMemory;
    }
    m_buffers.assign(request.count, {});
    for (uint32_t i = 0; i < request.count; ++i) {
        v4l2_buffer buffer = EmptyBuffer();
        buffer.index = i;
        int error = m_device.QueryBuffer(buffer);
        if (error == 0) {
            m_buffers[i] = {m_device.MapBuffer(buffer), buffer.length};
            error = m_buffers[i].address ? m_device.QueueBuffer(buffer) : ENOMEM;
        }
        if (error) {
            ReleaseBuffers();
            return CaptureErrorFromErrno(error);
        }
    }
    if (const int error = m_device.StreamOn()) {
        ReleaseBuffers();
        return CaptureErrorFromErrno(error);
    }
    m_onFrame = std::move(onFrame);
    m_onError = std::move(onError);
    m_stopping = false;
    m_streaming = true;
    m_thread = std::thread(&CaptureStream::Run, this);
    return CaptureError::None;
}

void CaptureStream::Stop()
{
    if (!m_streaming)
        return;
    m_stopping = true;
    m_device.Interrupt();
    m_thread.join();
    // Fails harmlessly on a vanished device; the buffers are unmapped all the same.
    m_device.StreamOff();
    ReleaseBuffers();
    m_streaming = false;
}

void CaptureStream::ReleaseBuffers()
{
    for (const Buffer& buffer : m_buffers)
        if (buffer.address)
            m_device.UnmapBuffer(buffer.address, buffer.length);
    m_buffers.clear();
    v4l2_requestbuffers none {};
    none.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    none.memory = V4L2_MEMORY_MMAP;
    m_device.RequestBuffers(none);
}

bool CaptureStream::Deliver(const v4l2_buffer& buffer)
{
    if (buffer.index >= m_buffers.size())
        return false;
    const Buffer& mapped = m_buffers[buffer.index];
    // A damaged frame, or a length past the mapping, is dropped; the buffer goes back.
    if (!(buffer.flags & V4L2_BUF_FLAG_ERROR) && buffer.bytesused > 0 && buffer.bytesused <= mapped.length) {
        CapturedFrame frame;
        frame.data = static_cast<const uint8_t*>(mapped.address);
        frame.size = buffer.bytesused;
        frame.timestamp = static_cast<int64_t>(buffer.timestamp.tv_sec) * 10'000'000
            + static_cast<int64_t>(buffer.timestamp.tv_usec) * 10;
        frame.sequence = buffer.sequence;
        m_onFrame(frame);
    }
    return true;
}

void CaptureStream::Run()
{
    int failures = 0;
    int error = 0;
    while (!m_stopping) {
        const int waited = m_device.WaitForFrame(kWaitMs);
        if (waited == ETIMEDOUT || waited == ECANCELED)
            continue;
        v4l2_buffer buffer = EmptyBuffer();
        const int dequeued = waited ? waited : m_device.DequeueBuffer(buffer);
        if (dequeued == EAGAIN)
            continue;
        if (dequeued != 0) {
            // EIO can be a passing fault (signal loss); a lost device is final.
            if (dequeued == EIO && ++failures < kMaxTransientFailures)
                continue;
            error = dequeued;
            break;
        }
        failures = 0;
        if (!Deliver(buffer)) {
            error = EIO;
            break;
        }
        if (const int queued = m_device.QueueBuffer(buffer)) {
            error = queued;
            break;
        }
    }
    if (error && !m_stopping && m_onError)
        m_onError(CaptureErrorFromErrno(error));
}

} // namespace platform
