#pragma once
// A v4l2loopback output node, one call per ioctl, so the writer above it runs against a real
// /dev/videoN or a fake in tests. Every call returns 0 or the errno of its failure; the
// structures are the kernel's own.
#include <cstddef>
#include <cstdint>
#include <linux/videodev2.h>
#include <memory>
#include <optional>
#include <string>

namespace kit {

class LoopbackDevice {
public:
    virtual ~LoopbackDevice() = default;
    virtual int QueryCapabilities(v4l2_capability& capabilities) = 0;
    virtual int SetFormat(v4l2_format& format) = 0;
    virtual int SetStreamParameters(v4l2_streamparm& parameters) = 0;
    // Writes one whole frame.
    virtual int Write(const uint8_t* bytes, size_t size) = 0;
};

inline constexpr const char* kLoopbackDriver = "v4l2 loopback";

struct LoopbackNode {
    std::string path;
    std::string busInfo;
};

// The loopback node whose card label is card: among the video nodes named card in sysfs, the
// one under directory whose driver (VIDIOC_QUERYCAP) is the loopback driver with that card.
std::optional<LoopbackNode> FindLoopbackNode(const std::string& card, const std::string& directory = "/dev");

// The node opened for writing; null with errno in error when it cannot be opened.
std::unique_ptr<LoopbackDevice> OpenLoopbackDevice(const std::string& path, int& error);

} // namespace kit
