#pragma once
#include "kit/LoopbackDevice.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace kittest {

// A v4l2loopback output node in memory: records every call, answers as the driver does.
// Configured before use; frames may be written from another thread.
class FakeLoopback final : public kit::LoopbackDevice {
public:
    std::vector<std::string> calls;
    v4l2_format format {};
    v4l2_streamparm parameters {};
    uint32_t caps = V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_READWRITE;
    // The format another program holds the node with, when set.
    uint32_t heldWidth = 0;
    int setFormatError = 0;
    int writeError = 0;

    int QueryCapabilities(v4l2_capability& c) override
    {
        calls.push_back("QUERYCAP");
        std::strcpy(reinterpret_cast<char*>(c.driver), "v4l2 loopback");
        std::strcpy(reinterpret_cast<char*>(c.card), "Virtual Camera");
        c.capabilities = caps | V4L2_CAP_DEVICE_CAPS;
        c.device_caps = caps;
        return 0;
    }
    int SetFormat(v4l2_format& f) override
    {
        calls.push_back("S_FMT");
        if (setFormatError)
            return setFormatError;
        if (heldWidth)
            f.fmt.pix.width = heldWidth;
        format = f;
        return 0;
    }
    int SetStreamParameters(v4l2_streamparm& p) override
    {
        calls.push_back("S_PARM");
        parameters = p;
        return 0;
    }
    int Write(const uint8_t* bytes, size_t size) override
    {
        std::lock_guard lock(m_mutex);
        calls.push_back("write " + std::to_string(size));
        if (writeError)
            return writeError;
        m_frames.emplace_back(bytes, bytes + size);
        return 0;
    }
    // The frames written so far. [any thread]
    std::vector<std::vector<uint8_t>> Frames() const
    {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::vector<uint8_t>> m_frames;
};

} // namespace kittest
