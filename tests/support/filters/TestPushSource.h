#pragma once
// An RGB24 push source for tests: one output pin "Out" streaming frameCount frames of the test
// pattern (TestVideo.h) from its own thread once paused, then end of stream. Frame i carries
// the times i x duration to (i + 1) x duration, the media times i to i + 1, a sync point when
// i is a multiple of syncPointInterval, and the discontinuity flag on frame discontinuityFrame
// alone.
#include "platform/strmbase/CSource.h"
#include "platform/strmbase/CSourceStream.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace testfilters {

inline constexpr CLSID CLSID_TestPushSource {
    0x3c1d8a52, 0x7f0e, 0x4b6a, {0x9d, 0x21, 0x50, 0x8e, 0x7a, 0x11, 0xc4, 0x03}};

struct TestSourceOptions {
    LONG width = 8;
    LONG height = 4;
    // Negative: frames until the filter stops.
    int frameCount = 10;
    REFERENCE_TIME frameDuration = 333333;
    int syncPointInterval = 2;
    int discontinuityFrame = 0;
    // Buffers asked of the allocator.
    LONG buffers = 2;
    // Fills frame number index in place of the test pattern when given. [streaming thread]
    std::function<void(int index, BYTE* frame)> fill;
};

class TestPushSource : public CSource {
public:
    static ComPtr<TestPushSource> Create(const TestSourceOptions& options = {});

    IPin* OutputPin();
    // Frames handed downstream, and the result of the last hand-over. [any thread]
    int FramesDelivered() const { return m_framesDelivered.load(); }
    HRESULT LastDeliverResult() const { return m_lastDeliverResult.load(); }
    // Waits until the streaming thread has left its loop (end of stream, a refused delivery or a
    // stop). [any thread]
    bool WaitForStreamingEnd(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    class Stream;
    explicit TestPushSource(const TestSourceOptions& options);

    const TestSourceOptions m_options;
    Stream* m_stream;
    std::atomic<int> m_framesDelivered {0};
    std::atomic<HRESULT> m_lastDeliverResult {S_OK};
    std::mutex m_mutex;
    std::condition_variable m_streamingEnded;
    // Streaming runs started and ended.
    int m_runsStarted = 0;
    int m_runsEnded = 0;
};

} // namespace testfilters
