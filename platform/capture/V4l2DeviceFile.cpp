/*
 * Implements V4l2Device on a real device node, with each call a single ioctl through xioctl, and
 * finds capture nodes in a directory. Open accepts a node only if VIDIOC_QUERYCAP succeeds and
 * reports video capture with streaming, and pairs its descriptor with an eventfd. The node is
 * opened non-blocking, so dequeues never wait. Waiting goes through WaitForFrame, which polls the
 * node and the eventfd together, and Interrupt writes the eventfd to end that wait from another
 * thread.
 */
#include "platform/capture/V4l2DeviceFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

// A signal arriving during the call makes ioctl fail with EINTR, which is not a device error, so
// the call is simply repeated.
int xioctl(int fd, unsigned long request, void* arg)
{
    int result;
    do {
        result = ioctl(fd, request, arg);
    } while (result == -1 && errno == EINTR);
    // errno is read right after the failing call, before anything else can overwrite it.
    return result == -1 ? errno : 0;
}

namespace {

bool IsStreamingCapture(const v4l2_capability& caps)
{
    // With V4L2_CAP_DEVICE_CAPS set, device_caps describes this node alone rather than the whole
    // device, so a metadata node of a webcam is not taken for its capture node.
    const uint32_t node = caps.capabilities & V4L2_CAP_DEVICE_CAPS ? caps.device_caps : caps.capabilities;
    return (node & V4L2_CAP_VIDEO_CAPTURE) && (node & V4L2_CAP_STREAMING);
}

std::string FixedString(const uint8_t* text, size_t size)
{
    const auto* begin = reinterpret_cast<const char*>(text);
    // Kernel text fields are fixed arrays that need not be NUL-terminated, so strnlen bounds the
    // length by the array size.
    return std::string(begin, strnlen(begin, size));
}

// The number of a videoN name, or -1.
int VideoNodeNumber(const std::string& name)
{
    // Bare "video" and names not starting with it are rejected, e.g. "video" and "vbi0" give -1.
    if (name.size() <= 5 || name.compare(0, 5, "video") != 0)
        return -1;
    // At most seven digits are accepted, so stoi cannot overflow; "video10" gives 10 and "video1a"
    // gives -1.
    if (!std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; })
        || name.size() > 12)
        return -1;
    return std::stoi(name.substr(5));
}

} // namespace

std::vector<V4l2DeviceInfo> ListV4l2CaptureDevices(const std::string& directory)
{
    std::vector<std::pair<int, V4l2DeviceInfo>> found;
    std::error_code ec;
    // With the error_code form, a directory that cannot be read yields an empty loop instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
        const int number = VideoNodeNumber(entry.path().filename().string());
        if (number < 0)
            continue;
        // Each node is opened only long enough to query it. Nodes that cannot be opened are
        // skipped, as busy or forbidden ones are.
        const int fd = open(entry.path().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        v4l2_capability caps {};
        if (xioctl(fd, VIDIOC_QUERYCAP, &caps) == 0 && IsStreamingCapture(caps))
            found.push_back({number,
                {entry.path().string(), FixedString(caps.card, sizeof caps.card),
                    FixedString(caps.bus_info, sizeof caps.bus_info)}});
        close(fd);
    }
    // Sorting by number puts video2 before video10, which filename order would not.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<V4l2DeviceInfo> devices;
    for (auto& [number, info] : found)
        devices.push_back(std::move(info));
    return devices;
}

std::unique_ptr<V4l2DeviceFile> V4l2DeviceFile::Open(const std::string& path, CaptureError& error)
{
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = CaptureErrorFromErrno(errno);
        return nullptr;
    }
    v4l2_capability caps {};
    const int queried = xioctl(fd, VIDIOC_QUERYCAP, &caps);
    if (queried != 0 || !IsStreamingCapture(caps)) {
        // ENOTTY or EINVAL means the node does not understand V4L2 queries, and is reported like a
        // capture-less node; any other errno keeps its own meaning.
        error = queried == 0 || queried == ENOTTY || queried == EINVAL ? CaptureError::NotACaptureDevice
                                                                       : CaptureErrorFromErrno(queried);
        close(fd);
        return nullptr;
    }
    // The eventfd is non-blocking so that draining it never stalls the streaming thread.
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        error = CaptureErrorFromErrno(errno);
        close(fd);
        return nullptr;
    }
    error = CaptureError::None;
    return std::unique_ptr<V4l2DeviceFile>(new V4l2DeviceFile(fd, wakeFd));
}

V4l2DeviceFile::~V4l2DeviceFile()
{
    // The object owns both descriptors; copying is deleted so they are closed exactly once.
    close(m_wakeFd);
    close(m_fd);
}

int V4l2DeviceFile::QueryCapabilities(v4l2_capability& c)
{
    return xioctl(m_fd, VIDIOC_QUERYCAP, &c);
}
int V4l2DeviceFile::EnumFormat(v4l2_fmtdesc& f)
{
    return xioctl(m_fd, VIDIOC_ENUM_FMT, &f);
}
int V4l2DeviceFile::EnumFrameSizes(v4l2_frmsizeenum& s)
{
    return xioctl(m_fd, VIDIOC_ENUM_FRAMESIZES, &s);
}
int V4l2DeviceFile::EnumFrameIntervals(v4l2_frmivalenum& i)
{
    return xioctl(m_fd, VIDIOC_ENUM_FRAMEINTERVALS, &i);
}
int V4l2DeviceFile::QueryControl(v4l2_queryctrl& c)
{
    return xioctl(m_fd, VIDIOC_QUERYCTRL, &c);
}
int V4l2DeviceFile::QueryMenu(v4l2_querymenu& m)
{
    return xioctl(m_fd, VIDIOC_QUERYMENU, &m);
}
int V4l2DeviceFile::GetControl(v4l2_control& c)
{
    return xioctl(m_fd, VIDIOC_G_CTRL, &c);
}
int V4l2DeviceFile::SetControl(v4l2_control& c)
{
    return xioctl(m_fd, VIDIOC_S_CTRL, &c);
}
int V4l2DeviceFile::SetFormat(v4l2_format& f)
{
    return xioctl(m_fd, VIDIOC_S_FMT, &f);
}
int V4l2DeviceFile::SetStreamParameters(v4l2_streamparm& p)
{
    return xioctl(m_fd, VIDIOC_S_PARM, &p);
}
int V4l2DeviceFile::RequestBuffers(v4l2_requestbuffers& r)
{
    return xioctl(m_fd, VIDIOC_REQBUFS, &r);
}
int V4l2DeviceFile::QueryBuffer(v4l2_buffer& b)
{
    return xioctl(m_fd, VIDIOC_QUERYBUF, &b);
}
int V4l2DeviceFile::QueueBuffer(v4l2_buffer& b)
{
    return xioctl(m_fd, VIDIOC_QBUF, &b);
}
int V4l2DeviceFile::DequeueBuffer(v4l2_buffer& b)
{
    return xioctl(m_fd, VIDIOC_DQBUF, &b);
}

int V4l2DeviceFile::StreamOn()
{
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    return xioctl(m_fd, VIDIOC_STREAMON, &type);
}

int V4l2DeviceFile::StreamOff()
{
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    return xioctl(m_fd, VIDIOC_STREAMOFF, &type);
}

void* V4l2DeviceFile::MapBuffer(const v4l2_buffer& buffer)
{
    // buffer.m.offset is the mmap cookie that QueryBuffer filled in; MAP_SHARED lets the driver's
    // writes be seen.
    void* address = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, buffer.m.offset);
    return address == MAP_FAILED ? nullptr : address;
}

void V4l2DeviceFile::UnmapBuffer(void* address, size_t length)
{
    munmap(address, length);
}

int V4l2DeviceFile::WaitForFrame(int timeoutMs)
{
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    const int ready = poll(fds, 2, timeoutMs);
    // A signal during poll is reported as ETIMEDOUT, the same as an expired wait, rather than as a
    // failure.
    if (ready < 0)
        return errno == EINTR ? ETIMEDOUT : errno;
    if (ready == 0)
        return ETIMEDOUT;
    // The wake-up is checked first, so an Interrupt wins even when a frame is also ready.
    if (fds[1].revents & POLLIN) {
        uint64_t count;
        // Reading an eventfd resets its counter to zero, so the next wait blocks again.
        [[maybe_unused]] const ssize_t drained = read(m_wakeFd, &count, sizeof count);
        return ECANCELED;
    }
    // A vanished device reports POLLERR; the dequeue that follows names the cause.
    return 0;
}

void V4l2DeviceFile::Interrupt()
{
    // Adding 1 to the counter leaves the eventfd readable until drained, so an Interrupt with no
    // wait in progress cancels the next WaitForFrame at once.
    const uint64_t one = 1;
    // Fails only when the counter is saturated, which wakes the poll all the same.
    [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
}

} // namespace platform
