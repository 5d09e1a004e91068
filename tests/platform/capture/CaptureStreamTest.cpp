/*
 * Exercises CaptureStream's start, stop and streaming thread against FakeV4l2Device. Push gives
 * the fake the bytes for the next buffer the stream has queued. The stream's thread then delivers
 * that buffer through Sink's frame callback, or reports a CaptureError through the error callback.
 * The tests check that buffers are mapped on Start and all unmapped after Stop, how driver
 * timestamps are converted, that damaged buffers are dropped, how start failures are reported, and
 * that the stream can stop while waiting and start again.
 */
#include "platform/capture/CaptureStream.h"

#include "tests/platform/capture/FakeV4l2Device.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using namespace platform;
using namespace platform::testing;
using namespace std::chrono_literals;

// What the callbacks saw, filled on the streaming thread.
class Sink {
public:
    // Copies the bytes under the lock so the test can inspect them later; notify_all wakes
    // WaitFrames.
    CaptureStream::FrameCallback Frames()
    {
        return [this](const CapturedFrame& frame) {
            std::lock_guard lock(m_mutex);
            m_frames.push_back({std::vector<uint8_t>(frame.data, frame.data + frame.size), frame.timestamp});
            m_changed.notify_all();
        };
    }
    CaptureStream::ErrorCallback Errors()
    {
        return [this](CaptureError error) {
            std::lock_guard lock(m_mutex);
            m_errors.push_back(error);
            m_changed.notify_all();
        };
    }
    // Waits for the count; the deadline only keeps a broken stream from hanging the test.
    bool WaitFrames(size_t count)
    {
        std::unique_lock lock(m_mutex);
        // The predicate is rechecked on every wake-up; the result is false only if the count is
        // not reached within 10 s.
        return m_changed.wait_for(lock, 10s, [&] { return m_frames.size() >= count; });
    }
    bool WaitError()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return !m_errors.empty(); });
    }

    struct Frame {
        std::vector<uint8_t> bytes;
        int64_t timestamp;
    };
    // The tests read m_frames and m_errors without the lock only after calling Stop.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Frame> m_frames;
    std::vector<CaptureError> m_errors;
};

// Fills the next buffer once the stream has queued one again.
void Push(FakeV4l2Device& device, std::vector<uint8_t> bytes, timeval time, uint32_t flags = 0,
    int64_t bytesUsed = -1)
{
    // Fill returns false until the stream has queued a buffer; the fake is polled every
    // millisecond. An ASSERT failure here returns only from Push.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!device.Fill(bytes, time, flags, bytesUsed)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no buffer came back";
        std::this_thread::sleep_for(1ms);
    }
}

class CaptureStreamTest : public ::testing::Test {
protected:
    // 64 bytes is the size each buffer gets, and the oversized buffer test is measured against it.
    void SetUp() override { device.pixFormat.sizeimage = 64; }
    FakeV4l2Device device;
    Sink sink;
};

TEST_F(CaptureStreamTest, DeliversEveryFrameWithTheDriverTimeAndRecyclesBuffers)
{
    CaptureStream stream(device);
    ASSERT_EQ(stream.Start(sink.Frames(), sink.Errors()), CaptureError::None);
    EXPECT_EQ(device.MappedBuffers(), CaptureStream::kBufferCount);
    // Three rounds over the buffers means each one must come back to the device at least twice.
    const int count = 3 * CaptureStream::kBufferCount;
    for (int i = 0; i < count; ++i)
        Push(device, {static_cast<uint8_t>(i), 7, 7}, {100 + i, 250});
    ASSERT_TRUE(sink.WaitFrames(count));
    stream.Stop();
    EXPECT_FALSE(device.Streaming());
    EXPECT_EQ(device.MappedBuffers(), 0u);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(sink.m_frames[i].bytes, (std::vector<uint8_t> {static_cast<uint8_t>(i), 7, 7}));
        // A driver time of {seconds, microseconds} becomes 100 ns units: {100, 250} gives 100 ×
        // 10,000,000 + 250 × 10.
        EXPECT_EQ(sink.m_frames[i].timestamp, (100 + i) * 10'000'000LL + 2500);
    }
    EXPECT_TRUE(sink.m_errors.empty());
}

TEST_F(CaptureStreamTest, DamagedBuffersAreDroppedAndTheStreamGoesOn)
{
    CaptureStream stream(device);
    ASSERT_EQ(stream.Start(sink.Frames(), sink.Errors()), CaptureError::None);
    // An error flag, zero bytes used and more bytes used than the 64-byte buffer each drop the
    // buffer; waiting for one frame is enough because {4} is pushed last.
    Push(device, {1}, {1, 0}, V4L2_BUF_FLAG_ERROR);
    Push(device, {2}, {2, 0}, 0, 0); // empty
    Push(device, {3}, {3, 0}, 0, 100000); // longer than the buffer
    Push(device, {4}, {4, 0});
    ASSERT_TRUE(sink.WaitFrames(1));
    stream.Stop();
    ASSERT_EQ(sink.m_frames.size(), 1u);
    EXPECT_EQ(sink.m_frames[0].bytes, std::vector<uint8_t> {4});
}

TEST_F(CaptureStreamTest, ADeviceHeldElsewhereFailsToStartAndNamesTheCause)
{
    // EBUSY from either requesting buffers or starting the stream gives Busy, with nothing left
    // mapped or streaming.
    for (FakeCall call : {FakeCall::RequestBuffers, FakeCall::StreamOn}) {
        FakeV4l2Device busy;
        busy.FailWith(call, EBUSY);
        CaptureStream stream(busy);
        EXPECT_EQ(stream.Start(sink.Frames(), sink.Errors()), CaptureError::Busy);
        EXPECT_EQ(busy.MappedBuffers(), 0u);
        EXPECT_FALSE(busy.Streaming());
    }
    FakeV4l2Device unmappable;
    // A failed mapping gives OutOfMemory, and any buffers already mapped are released again.
    unmappable.FailWith(FakeCall::Map, ENOMEM);
    CaptureStream stream(unmappable);
    EXPECT_EQ(stream.Start(sink.Frames(), sink.Errors()), CaptureError::OutOfMemory);
    EXPECT_EQ(unmappable.MappedBuffers(), 0u);
}

TEST_F(CaptureStreamTest, AVanishingDeviceEndsTheStreamWithOneError)
{
    CaptureStream stream(device);
    ASSERT_EQ(stream.Start(sink.Frames(), sink.Errors()), CaptureError::None);
    Push(device, {9}, {1, 0});
    ASSERT_TRUE(sink.WaitFrames(1));
    // Losing the device ends the thread with exactly one Gone error; Stop still unmaps every
    // buffer.
    device.Vanish();
    ASSERT_TRUE(sink.WaitError());
    stream.Stop();
    EXPECT_EQ(sink.m_errors, std::vector<CaptureError> {CaptureError::Gone});
    EXPECT_EQ(device.MappedBuffers(), 0u);
}

TEST_F(CaptureStreamTest, StopsPromptlyWhileWaitingForAFrame)
{
    CaptureStream stream(device);
    ASSERT_EQ(stream.Start(sink.Frames(), sink.Errors()), CaptureError::None);
    stream.Stop(); // the thread is blocked in its wait: Stop must wake it, not hang
    // A second Stop on a stopped stream must return without effect.
    stream.Stop();
    EXPECT_FALSE(device.Streaming());
    // Started again after a stop, the stream delivers as before.
    ASSERT_EQ(stream.Start(sink.Frames(), sink.Errors()), CaptureError::None);
    // A frame after restarting shows the new thread requeued its buffers.
    Push(device, {5}, {1, 0});
    EXPECT_TRUE(sink.WaitFrames(1));
}

} // namespace
