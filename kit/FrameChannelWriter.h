#pragma once
// The renderer's end of a device's channel (FrameChannel.h). One writer per channel across
// all processes: the first to Claim it writes, another finds it taken. [one thread at a time;
// the renderer calls it under its own lock]
#include "kit/FrameChannel.h"
#include "kit/SharedMemory.h"

#include <cstdint>
#include <string>

namespace kit {

class FrameChannelWriter {
public:
    explicit FrameChannelWriter(std::string controlName);
    // Frees the frame buffers and gives the channel up; readers keep their last frame.
    ~FrameChannelWriter();
    FrameChannelWriter(const FrameChannelWriter&) = delete;
    FrameChannelWriter& operator=(const FrameChannelWriter&) = delete;

    // Takes the channel when no other writer holds it; true while this writer holds it.
    bool Claim();
    bool Claimed() const { return m_claimed; }
    const std::string& ControlName() const { return m_controlName; }

    // The picture offered to readers.
    void Offer(uint32_t width, uint32_t height, uint32_t framesPerSecond);
    // A buffer for the next frame of width x height, or null when the channel is not claimed,
    // memory runs out, or every free buffer is being read (the frame is then dropped).
    uint8_t* Begin(uint32_t width, uint32_t height);
    // Makes the frame filled since Begin the newest; its sequence number.
    uint64_t Publish();
    // The newest frame this writer published, valid until the next Begin; null when none.
    const uint8_t* Published() const;

    // The number of processes other than this one reading the channel now; entries of
    // readers that died are cleared.
    int CountOtherReaders();

private:
    ChannelControl* Control() const { return static_cast<ChannelControl*>(m_control.Address()); }
    bool MakeRoom(size_t bytes);
    void Release();

    const std::string m_controlName;
    SharedMemory m_control;
    SharedMemory m_frames;
    bool m_claimed = false;
    uint32_t m_generation = 0;
    size_t m_capacity = 0;
    int m_filling = -1;
    int m_published = -1;
    uint32_t m_fillWidth = 0;
    uint32_t m_fillHeight = 0;
};

} // namespace kit
