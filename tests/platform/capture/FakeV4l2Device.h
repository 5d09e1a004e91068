#pragma once
// A webcam in memory for tests: formats, sizes, intervals and controls as a test declares
// them, buffers a test fills, and switches for the failures real devices show.
#include "platform/capture/V4l2Device.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace platform::testing {

struct FakeFrameSize {
    v4l2_frmsizeenum size {}; // type and dimensions; index and format are filled in
    std::vector<v4l2_frmivalenum> intervals; // type and values, likewise
};

struct FakeFormat {
    uint32_t pixelFormat = 0;
    std::vector<FakeFrameSize> sizes;
};

struct FakeControl {
    v4l2_queryctrl query {};
    int32_t value = 0;
    std::set<uint32_t> menuItems; // the indices QueryMenu answers
};

FakeFrameSize Discrete(uint32_t width, uint32_t height, std::vector<v4l2_fract> intervals);
FakeControl IntegerControl(uint32_t id, int32_t minimum, int32_t maximum, int32_t step, int32_t defaultValue);
FakeControl BooleanControl(uint32_t id, bool value);

enum class FakeCall {
    SetFormat,
    SetStreamParameters,
    RequestBuffers,
    QueryBuffer,
    QueueBuffer,
    StreamOn,
    Map
};

class FakeV4l2Device final : public V4l2Device {
public:
    // Declaration, before the device is used.
    std::vector<FakeFormat> formats;
    std::map<uint32_t, FakeControl> controls;

    // Makes every later call of that kind fail with errno.
    void FailWith(FakeCall call, int error);
    // Every later call fails with ENODEV, and a waiting stream wakes to see it. [any thread]
    void Vanish();
    // Fills the oldest queued buffer as the driver would; false when none is queued.
    // bytesUsed overrides the filled length (a driver reporting nonsense). [any thread]
    bool Fill(
        const std::vector<uint8_t>& bytes, timeval timestamp, uint32_t flags = 0, int64_t bytesUsed = -1);
    // Control writes in order, as (id, value).
    std::vector<std::pair<uint32_t, int32_t>> Writes() const;
    bool Streaming() const;
    size_t MappedBuffers() const;
    int32_t Value(uint32_t id) const;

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

    // The last format and frame interval set.
    v4l2_pix_format pixFormat {};
    v4l2_fract timePerFrame {};
    // What SetFormat answers instead of the request, when set.
    bool adjustFormat = false;
    v4l2_pix_format adjustedFormat {};

private:
    int Failure(FakeCall call) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<FakeCall, int> m_failures;
    bool m_gone = false;
    bool m_interrupted = false;
    bool m_streaming = false;
    std::vector<std::vector<uint8_t>> m_buffers;
    std::set<uint32_t> m_mapped;
    std::vector<uint32_t> m_queued;
    std::vector<v4l2_buffer> m_filled;
    std::vector<std::pair<uint32_t, int32_t>> m_writes;
    uint32_t m_sequence = 0;
};

} // namespace platform::testing
