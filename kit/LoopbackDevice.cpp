/*
 * Finds the loopback node by its card label and opens it for writing: FindLoopbackNode narrows the
 * sysfs video entries by name, then confirms each one by VIDIOC_QUERYCAP; OpenLoopbackDevice wraps
 * the descriptor in LoopbackDeviceFile, which owns and closes it; OpenSystemLoopback joins the two
 * and records the node as hidden.
 */
#include "kit/LoopbackDevice.h"

#include "kit/KitTiming.h"
#include "platform/dshow/devenum/HiddenVideoNodes.h"
#include "platform/com/Text.h"

#include "platform/capture/V4l2DeviceFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace kit {

namespace {

// The kernel's fixed-size text fields need not end in NUL, so strnlen stops at the field's size.
std::string FixedString(const uint8_t* text, size_t size)
{
    const auto* begin = reinterpret_cast<const char*>(text);
    return std::string(begin, strnlen(begin, size));
}

class LoopbackDeviceFile final : public LoopbackDevice {
public:
    explicit LoopbackDeviceFile(int fd)
        : m_fd(fd)
    {
    }
    ~LoopbackDeviceFile() override { close(m_fd); }

    int QueryCapabilities(v4l2_capability& c) override { return platform::xioctl(m_fd, VIDIOC_QUERYCAP, &c); }
    int SetFormat(v4l2_format& f) override { return platform::xioctl(m_fd, VIDIOC_S_FMT, &f); }
    int SetStreamParameters(v4l2_streamparm& p) override { return platform::xioctl(m_fd, VIDIOC_S_PARM, &p); }
    int Write(const uint8_t* bytes, size_t size) override
    {
        // write() may take only part of the frame; the loop goes on from where it stopped, retries
        // on EINTR, and turns a zero-byte write into EIO so it cannot spin.
        while (size > 0) {
            const ssize_t n = write(m_fd, bytes, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            if (n == 0)
                return EIO;
            bytes += n;
            size -= static_cast<size_t>(n);
        }
        return 0;
    }

private:
    int m_fd;
};

} // namespace

std::optional<LoopbackNode> FindLoopbackNode(const std::string& card, const std::string& directory)
{
    // Only nodes whose name is the card label are opened: webcams are left alone (opening one
    // can wake it), and the node is found by what it is, not by its number.
    std::vector<std::string> names;
    std::error_code ec;
    // With ec, a missing sysfs directory gives no entries and so no node, instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/video4linux", ec)) {
        std::ifstream nameFile(entry.path() / "name");
        std::string name;
        if (std::getline(nameFile, name) && name == card)
            names.push_back(entry.path().filename().string());
    }
    // Sorted so that among several matches the same node wins each time; the order is by text, so
    // video10 comes before video2.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = directory + "/" + name;
        // The probe opens non-blocking and closes again at once; only the capability query is
        // needed from it.
        const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        v4l2_capability caps {};
        const bool found = platform::xioctl(fd, VIDIOC_QUERYCAP, &caps) == 0
            && FixedString(caps.driver, sizeof caps.driver) == kLoopbackDriver
            && FixedString(caps.card, sizeof caps.card) == card;
        close(fd);
        if (found)
            return LoopbackNode {path, FixedString(caps.bus_info, sizeof caps.bus_info)};
    }
    return std::nullopt;
}

std::unique_ptr<LoopbackDevice> OpenLoopbackDevice(const std::string& path, int& error)
{
    // Opened without O_NONBLOCK, so a write waits rather than failing with EAGAIN.
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    error = 0;
    return std::make_unique<LoopbackDeviceFile>(fd);
}

std::unique_ptr<LoopbackDevice> OpenSystemLoopback(const std::string& card, std::string& busInfo, std::string& error)
{
    // Cleared first, so an empty error after a null result means no node was found.
    error.clear();
    const std::optional<LoopbackNode> node = FindLoopbackNode(card);
    if (!node)
        return nullptr;
    busInfo = node->busInfo;
    // The node is the kit's output: the video-input category must not offer it as a webcam,
    // whether or not it can be opened now.
    platform::RecordHiddenVideoNode(node->busInfo, platform::FromUtf8(card));
    int failure = 0;
    std::unique_ptr<LoopbackDevice> device = OpenLoopbackDevice(node->path, failure);
    if (!device)
        error = node->path + ": " + std::strerror(failure);
    return device;
}

} // namespace kit
