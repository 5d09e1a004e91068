#pragma once
// A real webcam: a /dev/videoN node opened for video capture with streaming I/O.
#include "platform/capture/CaptureError.h"
#include "platform/capture/V4l2Device.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// ioctl retried while a signal interrupts it; returns 0 or errno.
int xioctl(int fd, unsigned long request, void* arg);

struct V4l2DeviceInfo {
    std::string path;
    std::string card; // the driver's name for the camera
    std::string busInfo;
};

// Every video capture node with streaming I/O under directory (/dev/video*), by number.
std::vector<V4l2DeviceInfo> ListV4l2CaptureDevices(const std::string& directory = "/dev");

class V4l2DeviceFile final : public V4l2Device {
public:
    // Null with error set when the node cannot be opened or is no streaming capture device.
    static std::unique_ptr<V4l2DeviceFile> Open(const std::string& path, CaptureError& error);
    ~V4l2DeviceFile() override;
    V4l2DeviceFile(const V4l2DeviceFile&) = delete;
    V4l2DeviceFile& operator=(const V4l2DeviceFile&) = delete;

    int QueryCapabilities(v4l2_capability& capabilities) override;
    int EnumFormat(v4l2_fmtdesc& format) override;
    int EnumFrameSizes(v4l2_frmsizeenum& size) override;
    int EnumFrameIntervals(v4l2_frmivalenum& interval) override;
    int QueryControl(v4l2_queryctrl& control) override;
    int QueryMenu(v4l2_querymenu& item) override;
    int GetControl(v4l2_control& control) override;
    int SetControl(v4l2_control& control) override;
    int SetFormat(v4l2_format& format) override;
    int SetStreamParameters(v4l2_streamparm& parameters) override;
    int RequestBuffers(v4l2_requestbuffers& request) override;
    int QueryBuffer(v4l2_buffer& buffer) override;
    int QueueBuffer(v4l2_buffer& buffer) override;
    int DequeueBuffer(v4l2_buffer& buffer) override;
    int StreamOn() override;
    int StreamOff() override;
    void* MapBuffer(const v4l2_buffer& buffer) override;
    void UnmapBuffer(void* address, size_t length) override;
    int WaitForFrame(int timeoutMs) override;
    void Interrupt() override;

private:
    V4l2DeviceFile(int fd, int wakeFd)
        : m_fd(fd)
        , m_wakeFd(wakeFd)
    {
    }

    int m_fd;
    int m_wakeFd; // eventfd that Interrupt signals
};

} // namespace platform
