/*
 * Answers the V4l2Device calls from an in-memory webcam: enumeration and controls come from the
 * formats and controls a test declares. Buffers move from RequestBuffers through QueueBuffer, a
 * test's Fill and DequeueBuffer. One mutex guards this state so the test thread and a streaming
 * thread can share it. Fill, Vanish and Interrupt notify the condition variable that WaitForFrame
 * sleeps on.
 */
#include "tests/platform/capture/FakeV4l2Device.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform::testing {

FakeFrameSize Discrete(uint32_t width, uint32_t height, std::vector<v4l2_fract> intervals)
{
    FakeFrameSize size;
    size.size.type = V4L2_FRMSIZE_TYPE_DISCRETE;
    size.size.discrete = {width, height};
    for (const v4l2_fract interval : intervals) {
        v4l2_frmivalenum entry {};
        entry.type = V4L2_FRMIVAL_TYPE_DISCRETE;
        entry.discrete = interval;
        size.intervals.push_back(entry);
    }
    return size;
}

// The current value starts at the default, so GetControl reads the default until SetControl
// changes it.
FakeControl IntegerControl(uint32_t id, int32_t minimum, int32_t maximum, int32_t step, int32_t defaultValue)
{
    FakeControl control;
    control.query.id = id;
    control.query.type = V4L2_CTRL_TYPE_INTEGER;
    control.query.minimum = minimum;
    control.query.maximum = maximum;
    control.query.step = step;
    control.query.default_value = defaultValue;
    control.value = defaultValue;
    return control;
}

FakeControl BooleanControl(uint32_t id, bool value)
{
    FakeControl control = IntegerControl(id, 0, 1, 1, value ? 1 : 0);
    control.query.type = V4L2_CTRL_TYPE_BOOLEAN;
    return control;
}

void FakeV4l2Device::FailWith(FakeCall call, int error)
{
    std::lock_guard lock(m_mutex);
    // A second call for the same kind replaces the errno. An errno of 0 disables the failure,
    // because callers treat 0 from Failure as success.
    m_failures[call] = error;
}

void FakeV4l2Device::Vanish()
{
    std::lock_guard lock(m_mutex);
    m_gone = true;
    // Wakes WaitForFrame so a streaming thread sees ENODEV without waiting out its timeout.
    m_changed.notify_all();
}

bool FakeV4l2Device::Fill(
    const std::vector<uint8_t>& bytes, timeval timestamp, uint32_t flags, int64_t bytesUsed)
{
    std::lock_guard lock(m_mutex);
    // Nothing is filled unless a buffer is queued and streaming is on; the test learns this from
    // false.
    if (m_queued.empty() || !m_streaming)
        return false;
    // Queued buffers are taken oldest first, so with indices 2 then 0 queued, the first Fill
    // writes buffer 2.
    const uint32_t index = m_queued.front();
    m_queued.erase(m_queued.begin());
    auto& storage = m_buffers[index];
    // Longer input is cut to the buffer size: 100 bytes into a 64-byte buffer copy 64, and
    // bytesused reports 64 unless bytesUsed overrides it.
    const size_t copied = std::min(bytes.size(), storage.size());
    std::copy_n(bytes.begin(), copied, storage.begin());
    v4l2_buffer buffer {};
    buffer.index = index;
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.bytesused = bytesUsed >= 0 ? static_cast<uint32_t>(bytesUsed) : static_cast<uint32_t>(copied);
    buffer.flags = flags;
    buffer.timestamp = timestamp;
    // The sequence number rises with every fill and is not reset by RequestBuffers or StreamOff.
    buffer.sequence = m_sequence++;
    m_filled.push_back(buffer);
    m_changed.notify_all();
    return true;
}

std::vector<std::pair<uint32_t, int32_t>> FakeV4l2Device::Writes() const
{
    std::lock_guard lock(m_mutex);
    return m_writes;
}

bool FakeV4l2Device::Streaming() const
{
    std::lock_guard lock(m_mutex);
    return m_streaming;
}

size_t FakeV4l2Device::MappedBuffers() const
{
    std::lock_guard lock(m_mutex);
    return m_mapped.size();
}

int32_t FakeV4l2Device::Value(uint32_t id) const
{
    std::lock_guard lock(m_mutex);
    // at throws std::out_of_range for an id the test never declared.
    return controls.at(id).value;
}

// Callers must already hold m_mutex. A vanished device reports ENODEV ahead of any configured
// failure.
int FakeV4l2Device::Failure(FakeCall call) const
{
    if (m_gone)
        return ENODEV;
    const auto found = m_failures.find(call);
    return found == m_failures.end() ? 0 : found->second;
}

int FakeV4l2Device::QueryCapabilities(v4l2_capability& capabilities)
{
    std::lock_guard lock(m_mutex);
    capabilities = {};
    capabilities.capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    return m_gone ? ENODEV : 0;
}

int FakeV4l2Device::EnumFormat(v4l2_fmtdesc& format)
{
    std::lock_guard lock(m_mutex);
    if (m_gone)
        return ENODEV;
    if (format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || format.index >= formats.size())
        return EINVAL;
    format.pixelformat = formats[format.index].pixelFormat;
    return 0;
}

int FakeV4l2Device::EnumFrameSizes(v4l2_frmsizeenum& size)
{
    std::lock_guard lock(m_mutex);
    for (const auto& format : formats) {
        if (format.pixelFormat != size.pixel_format)
            continue;
        if (size.index >= format.sizes.size())
            return EINVAL;
        const uint32_t index = size.index;
        // Copying the declared entry overwrites the caller's fields, so the index and format are
        // set back afterwards.
        size = format.sizes[index].size;
        size.index = index;
        size.pixel_format = format.pixelFormat;
        return 0;
    }
    return EINVAL;
}

int FakeV4l2Device::EnumFrameIntervals(v4l2_frmivalenum& interval)
{
    std::lock_guard lock(m_mutex);
    for (const auto& format : formats) {
        if (format.pixelFormat != interval.pixel_format)
            continue;
        for (const auto& size : format.sizes) {
            const bool discrete = size.size.type == V4L2_FRMSIZE_TYPE_DISCRETE;
            // Discrete sizes must match exactly, while other sizes match on width alone within
            // their range. The first matching size decides the answer.
            const bool matches = discrete
                ? size.size.discrete.width == interval.width && size.size.discrete.height == interval.height
                : interval.width >= size.size.stepwise.min_width
                    && interval.width <= size.size.stepwise.max_width;
            if (!matches)
                continue;
            if (interval.index >= size.intervals.size())
                return EINVAL;
            const v4l2_frmivalenum asked = interval;
            interval = size.intervals[asked.index];
            interval.index = asked.index;
            interval.pixel_format = asked.pixel_format;
            interval.width = asked.width;
            interval.height = asked.height;
            return 0;
        }
    }
    return EINVAL;
}

int FakeV4l2Device::QueryControl(v4l2_queryctrl& control)
{
    std::lock_guard lock(m_mutex);
    const auto found = controls.find(control.id);
    if (found == controls.end())
        return EINVAL;
    control = found->second.query;
    return 0;
}

int FakeV4l2Device::QueryMenu(v4l2_querymenu& item)
{
    std::lock_guard lock(m_mutex);
    const auto found = controls.find(item.id);
    return found != controls.end() && found->second.menuItems.count(item.index) ? 0 : EINVAL;
}

int FakeV4l2Device::GetControl(v4l2_control& control)
{
    std::lock_guard lock(m_mutex);
    const auto found = controls.find(control.id);
    if (found == controls.end())
        return EINVAL;
    control.value = found->second.value;
    return 0;
}

int FakeV4l2Device::SetControl(v4l2_control& control)
{
    std::lock_guard lock(m_mutex);
    if (m_gone)
        return ENODEV;
    const auto found = controls.find(control.id);
    if (found == controls.end())
        return EINVAL;
    const auto& query = found->second.query;
    // A value outside the declared range, such as 300 for gain 0 to 255, gives ERANGE and leaves
    // both the value and Writes unchanged.
    if (control.value < query.minimum || control.value > query.maximum)
        return ERANGE;
    found->second.value = control.value;
    m_writes.push_back({control.id, control.value});
    return 0;
}

int FakeV4l2Device::SetFormat(v4l2_format& format)
{
    std::lock_guard lock(m_mutex);
    if (const int error = Failure(FakeCall::SetFormat))
        return error;
    auto& pix = format.fmt.pix;
    // With adjustFormat the caller's request is replaced wholesale, so a test can imitate a driver
    // that picks another format.
    if (adjustFormat) {
        pix = adjustedFormat;
    } else {
        // Otherwise a line takes two bytes a pixel for YUYV and one for anything else, while
        // sizeimage always counts two: 640 by 480 YUYV gives 1280 and 614400.
        pix.bytesperline = pix.pixelformat == V4L2_PIX_FMT_YUYV ? pix.width * 2 : pix.width;
        pix.sizeimage = pix.width * pix.height * 2;
    }
    pixFormat = pix;
    return 0;
}

int FakeV4l2Device::SetStreamParameters(v4l2_streamparm& parameters)
{
    std::lock_guard lock(m_mutex);
    if (const int error = Failure(FakeCall::SetStreamParameters))
        return error;
    timePerFrame = parameters.parm.capture.timeperframe;
    return 0;
}

int FakeV4l2Device::RequestBuffers(v4l2_requestbuffers& request)
{
    std::lock_guard lock(m_mutex);
    if (const int error = Failure(FakeCall::RequestBuffers))
        return error;
    // Reallocation is refused while streaming or while any buffer is still mapped, so a caller
    // must StreamOff and unmap every buffer first.
    if (m_streaming || !m_mapped.empty())
        return EBUSY;
    // Each buffer is as large as the last format's sizeimage but at least 64 bytes, so requesting
    // before any SetFormat still yields 64-byte buffers. A count of 0 leaves none.
    m_buffers.assign(request.count, std::vector<uint8_t>(std::max<uint32_t>(pixFormat.sizeimage, 64)));
    m_queued.clear();
    m_filled.clear();
    return 0;
}

int FakeV4l2Device::QueryBuffer(v4l2_buffer& buffer)
{
    std::lock_guard lock(m_mutex);
    if (const int error = Failure(FakeCall::QueryBuffer))
        return error;
    if (buffer.index >= m_buffers.size())
        return EINVAL;
    buffer.length = static_cast<uint32_t>(m_buffers[buffer.index].size());
    // The offset is the index times 4096, distinct per buffer. MapBuffer finds storage by index,
    // not by offset.
    buffer.m.offset = buffer.index * 4096;
    return 0;
}

int FakeV4l2Device::QueueBuffer(v4l2_buffer& buffer)
{
    std::lock_guard lock(m_mutex);
    if (const int error = Failure(FakeCall::QueueBuffer))
        return error;
    if (buffer.index >= m_buffers.size()
        || std::find(m_queued.begin(), m_queued.end(), buffer.index) != m_queued.end())
        return EINVAL;
    m_queued.push_back(buffer.index);
    return 0;
}

int FakeV4l2Device::DequeueBuffer(v4l2_buffer& buffer)
{
    std::lock_guard lock(m_mutex);
    if (m_gone)
        return ENODEV;
    // Without a filled buffer the call answers EAGAIN instead of blocking, leaving the waiting to
    // WaitForFrame.
    if (m_filled.empty())
        return EAGAIN;
    buffer = m_filled.front();
    m_filled.erase(m_filled.begin());
    return 0;
}

int FakeV4l2Device::StreamOn()
{
    std::lock_guard lock(m_mutex);
    if (const int error = Failure(FakeCall::StreamOn))
        return error;
    m_streaming = true;
    return 0;
}

int FakeV4l2Device::StreamOff()
{
    std::lock_guard lock(m_mutex);
    if (m_gone)
        return ENODEV;
    m_streaming = false;
    // As the driver does, every buffer returns to the application.
    m_queued.clear();
    m_filled.clear();
    return 0;
}

void* FakeV4l2Device::MapBuffer(const v4l2_buffer& buffer)
{
    std::lock_guard lock(m_mutex);
    // A configured Map failure or an index past the buffers returns null and records nothing as
    // mapped.
    if (Failure(FakeCall::Map) || buffer.index >= m_buffers.size())
        return nullptr;
    m_mapped.insert(buffer.index);
    return m_buffers[buffer.index].data();
}

void FakeV4l2Device::UnmapBuffer(void* address, size_t length)
{
    std::lock_guard lock(m_mutex);
    // A mapping is released only when both the address and the length match a buffer's storage.
    // With a different length it stays mapped, and RequestBuffers then answers EBUSY.
    for (uint32_t i = 0; i < m_buffers.size(); ++i)
        if (m_buffers[i].data() == address && m_buffers[i].size() == length)
            m_mapped.erase(i);
}

int FakeV4l2Device::WaitForFrame(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // The predicate lets a Fill, Vanish or Interrupt that came before the call end the wait at
    // once instead of after the timeout.
    const bool woken = m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
        [&] { return m_gone || m_interrupted || !m_filled.empty(); });
    // An interrupt is checked first and consumed, so after Interrupt and Vanish the first wait
    // returns ECANCELED and the next returns ENODEV.
    if (m_interrupted) {
        m_interrupted = false;
        return ECANCELED;
    }
    if (m_gone)
        return ENODEV;
    return woken ? 0 : ETIMEDOUT;
}

void FakeV4l2Device::Interrupt()
{
    std::lock_guard lock(m_mutex);
    m_interrupted = true;
    m_changed.notify_all();
}

} // namespace platform::testing
