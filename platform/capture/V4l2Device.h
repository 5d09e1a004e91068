#pragma once
// The device calls a webcam source needs, one per ioctl, so the mapping above them runs
// against a real /dev/videoN (V4l2DeviceFile) or a fake in tests. Every call returns 0 or
// the errno of its failure. The structures are the kernel's own.
#include <cstddef>
#include <linux/videodev2.h>

namespace platform {

class V4l2Device {
public:
    virtual ~V4l2Device() = default;

    virtual int QueryCapabilities(v4l2_capability& capabilities) = 0;
    virtual int EnumFormat(v4l2_fmtdesc& format) = 0;
    virtual int EnumFrameSizes(v4l2_frmsizeenum& size) = 0;
    virtual int EnumFrameIntervals(v4l2_frmivalenum& interval) = 0;
    virtual int QueryControl(v4l2_queryctrl& control) = 0;
    virtual int QueryMenu(v4l2_querymenu& item) = 0;
    virtual int GetControl(v4l2_control& control) = 0;
    virtual int SetControl(v4l2_control& control) = 0;
    virtual int SetFormat(v4l2_format& format) = 0;
    virtual int SetStreamParameters(v4l2_streamparm& parameters) = 0;
    virtual int RequestBuffers(v4l2_requestbuffers& request) = 0;
    virtual int QueryBuffer(v4l2_buffer& buffer) = 0;
    virtual int QueueBuffer(v4l2_buffer& buffer) = 0;
    // EAGAIN when no filled buffer is waiting.
    virtual int DequeueBuffer(v4l2_buffer& buffer) = 0;
    virtual int StreamOn() = 0;
    virtual int StreamOff() = 0;
    // Maps the buffer QueryBuffer described; null on failure.
    virtual void* MapBuffer(const v4l2_buffer& buffer) = 0;
    virtual void UnmapBuffer(void* address, size_t length) = 0;

    // Blocks until a filled buffer can be dequeued (0), the timeout passes (ETIMEDOUT),
    // Interrupt is called (ECANCELED), or the device fails (its errno, ENODEV once gone).
    // [streaming thread]
    virtual int WaitForFrame(int timeoutMs) = 0;
    // Makes a WaitForFrame in progress, or else the next one, return ECANCELED. [any thread]
    virtual void Interrupt() = 0;
};

} // namespace platform
