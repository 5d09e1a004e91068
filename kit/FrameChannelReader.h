#pragma once
// A reader's end of a device's channel (FrameChannel.h): joins as one of the readers and
// copies out the newest frame, never a torn one. [one thread at a time]
#include "kit/FrameChannel.h"
#include "kit/SharedMemory.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kit {

struct OfferedPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t framesPerSecond = 0;
};

// What the channel's writer offers, without joining; false when no writer has offered one.
bool ReadOfferedPicture(const std::string& controlName, OfferedPicture& offered);

class FrameChannelReader {
public:
    explicit FrameChannelReader(std::string controlName);
    // Leaves the readers; the last reader of a channel without a writer removes it.
    ~FrameChannelReader();
    FrameChannelReader(const FrameChannelReader&) = delete;
    FrameChannelReader& operator=(const FrameChannelReader&) = delete;

    // Opens the channel and takes a reader entry; 0 or errno (ENOENT while no writer has made
    // the channel, EMFILE when every entry is taken).
    int Join();

    // Hands the newest frame (bottom-up RGB24, width x height) to use, while the writer is kept
    // off it, when its sequence number is above `after`; its sequence number, or 0 when there
    // is no newer frame. [the calling thread; use must not call the reader]
    using FrameUse = std::function<void(const uint8_t* frame, uint32_t width, uint32_t height)>;
    uint64_t ReadNewest(uint64_t after, const FrameUse& use);

private:
    ChannelControl* Control() const { return static_cast<ChannelControl*>(m_control.Address()); }
    void Leave();
    void RemoveIfAbandoned();
    bool MapGeneration(uint32_t generation);

    const std::string m_controlName;
    SharedMemory m_control;
    SharedMemory m_frames;
    int m_entry = -1;
    uint32_t m_generation = 0;
};

} // namespace kit
