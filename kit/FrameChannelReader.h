#pragma once
// A reader's end of a device's channel (FrameChannel.h): joins as one of the readers and
// copies out the newest frame, never a torn one, or lends it out without a copy.
// [one thread at a time, except where said]
#include "kit/ChannelLocation.h"
#include "kit/FrameChannel.h"
#include "kit/SharedMemory.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace kit {

struct OfferedPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t framesPerSecond = 0;
};

// What the channel's writer offers, without joining; false when no writer has offered one.
bool ReadOfferedPicture(const ChannelName& name, OfferedPicture& offered);

class FrameChannelReader;

// A frame lent out of the channel (bottom-up RGB24): the writer keeps off its buffer, and the
// reader and the frame's mapping stay, until the last reference goes, on any thread.
class LentFrame {
public:
    ~LentFrame();
    LentFrame(const LentFrame&) = delete;
    LentFrame& operator=(const LentFrame&) = delete;

    const uint8_t* const bytes;
    const uint32_t width;
    const uint32_t height;
    const uint64_t sequence;

private:
    friend class FrameChannelReader;
    LentFrame(const uint8_t* bytes, uint32_t width, uint32_t height, uint64_t sequence,
        std::shared_ptr<FrameChannelReader> reader, std::shared_ptr<SharedMemory> control,
        std::shared_ptr<SharedMemory> frames, std::atomic<uint64_t>* held);

    const std::shared_ptr<FrameChannelReader> m_reader;
    const std::shared_ptr<SharedMemory> m_control; // where m_held is
    const std::shared_ptr<SharedMemory> m_frames; // where bytes are
    std::atomic<uint64_t>* const m_held;
};

class FrameChannelReader : public std::enable_shared_from_this<FrameChannelReader> {
public:
    explicit FrameChannelReader(ChannelName name);
    // Leaves the readers; the last reader of a channel without a writer removes it.
    ~FrameChannelReader();
    FrameChannelReader(const FrameChannelReader&) = delete;
    FrameChannelReader& operator=(const FrameChannelReader&) = delete;

    // Opens the channel and takes a reader entry; 0 or errno (ENOENT while no writer has made
    // the channel, EMFILE when every entry is taken).
    int Join();

    // Hands the newest frame (bottom-up RGB24, width x height) to use, while the writer is kept
    // off it, when its sequence number is above `after`; its sequence number, or 0 when there
    // is no newer frame. A frame whose memory is cut short under use (another process of the
    // user truncating the segment) ends use midway and is dropped: 0. [the calling thread; use
    // must not call the reader, and holds nothing that needs freeing while it reads the frame]
    using FrameUse = std::function<void(const uint8_t* frame, uint32_t width, uint32_t height)>;
    uint64_t ReadNewest(uint64_t after, const FrameUse& use);

    // Lends the newest frame out when its sequence number is above `after`; none when there is
    // no newer frame or the one frame a reader may lend is still out. Only for a reader owned by
    // a shared_ptr.
    std::shared_ptr<const LentFrame> LendNewest(uint64_t after);

    // Waits until a frame with a sequence number above `after` is published, or deadline; the
    // channel is joined first when it can be. False, at once, when StopWaiting was called.
    bool WaitNewer(uint64_t after, std::chrono::steady_clock::time_point deadline);
    // Ends the wait under way and makes every later one fail at once. [any thread]
    void StopWaiting();

private:
    friend class LentFrame;
    struct PinnedFrame {
        const uint8_t* bytes = nullptr;
        uint32_t width = 0;
        uint32_t height = 0;
        uint64_t sequence = 0;
    };

    ChannelControl* Control() const { return static_cast<ChannelControl*>(m_control->Address()); }
    // Joins again when needed; false when the channel cannot be read.
    bool EnsureJoined();
    // Pins the newest frame above `after` in slot (this reader's `pinned` or `held`); false,
    // slot cleared, when there is none.
    bool PinNewest(std::atomic<uint64_t>& slot, uint64_t after, PinnedFrame& frame);
    void Leave();
    void RemoveIfAbandoned();
    bool MapGeneration(uint32_t generation);

    const ChannelName m_name;
    ChannelLocation m_location; // where the joined channel is
    // Shared with frames lent out, which outlive a new join or generation.
    std::shared_ptr<SharedMemory> m_control = std::make_shared<SharedMemory>();
    std::shared_ptr<SharedMemory> m_frames = std::make_shared<SharedMemory>();
    int m_entry = -1;
    uint32_t m_generation = 0;
    std::atomic<bool> m_lent {false}; // a LentFrame is out; cleared by its last release [any thread]
    // Ending a wait from another thread: the block waited on (its word is changed, so the
    // waiter cannot sleep through the wake), or m_unjoinedWake while none is.
    std::mutex m_waitMutex;
    std::shared_ptr<SharedMemory> m_waitingOn; // guarded by m_waitMutex
    std::atomic<bool> m_stopped {false};
    std::atomic<uint32_t> m_unjoinedWake {0};
};

} // namespace kit
