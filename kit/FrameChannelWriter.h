#pragma once
// The renderer's end of a device's channel (FrameChannel.h). One writer per channel across
// all processes: the first to Claim it writes, another finds it taken. [one thread at a time;
// the renderer calls it under its own lock]
#include "kit/ChannelLocation.h"
#include "kit/FrameChannel.h"
#include "kit/SharedMemory.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kit {

// A free buffer set aside for a frame that is written outside the writer (straight into the
// channel by the one who makes the frame), until it is published or given back.
struct ChannelReservation {
    std::shared_ptr<SharedMemory> frames; // its segment, kept mapped while the reservation is held
    int buffer = -1;
    uint8_t* bytes = nullptr; // null: no reservation
    uint32_t width = 0;
    uint32_t height = 0;
};

class FrameChannelWriter {
public:
    explicit FrameChannelWriter(ChannelName name);
    // Frees the frame buffers and gives the channel up; readers keep their last frame.
    ~FrameChannelWriter();
    FrameChannelWriter(const FrameChannelWriter&) = delete;
    FrameChannelWriter& operator=(const FrameChannelWriter&) = delete;

    // Takes the channel when no other writer holds it: 0 (also while this writer holds it),
    // EBUSY when another writer holds it, else the errno of what failed.
    int Claim();
    bool Claimed() const { return m_claimed; }
    // The folder the channel's objects are in (once Claim has looked).
    const std::filesystem::path& Folder() const { return m_location.FolderPath(); }
    // Why the last frame segment could not be made (errno; 0 when it could).
    int RoomError() const { return m_roomError; }

    // The picture offered to readers.
    void Offer(uint32_t width, uint32_t height, uint32_t framesPerSecond);
    // A buffer for the next frame of width x height, or null when the channel is not claimed,
    // memory runs out, or every free buffer is being read (the frame is then dropped). Buffers
    // readers keep pinned for a frame's time are left to them in a segment of their own.
    uint8_t* Begin(uint32_t width, uint32_t height);
    // Makes the frame filled since Begin the newest, waking readers waiting for it; its
    // sequence number.
    uint64_t Publish();
    // Sets a free buffer aside for a frame of width x height, one at a time: Begin keeps off it
    // until it is published or given back. False, without waiting, when the channel is not
    // claimed, one is set aside already, memory runs out or no buffer is free.
    bool Reserve(uint32_t width, uint32_t height, ChannelReservation& reservation);
    // Makes the reserved buffer, as it stands, the newest frame; its sequence number, or 0 (and
    // nothing published) when this writer no longer holds the reservation.
    uint64_t PublishReserved(const ChannelReservation& reservation);
    // Gives a reservation back unpublished; one this writer no longer holds is passed over.
    void Unreserve(const ChannelReservation& reservation);
    // The newest frame this writer published, valid until the next Begin; null when none.
    const uint8_t* Published() const;

    // The number of processes other than this one reading the channel now; entries of
    // readers that died are cleared.
    int CountOtherReaders();

private:
    ChannelControl* Control() const { return static_cast<ChannelControl*>(m_control.Address()); }
    // Claims the control block of m_location. [/dev/shm: m_location locked]
    int OpenControl();
    // A segment that holds frames of bytes; fresh: a new one even when the current one does.
    bool MakeRoom(size_t bytes, bool fresh);
    // How long pins may leave no buffer free before the readers are left the segment: a frame's
    // time at the offered rate.
    std::chrono::steady_clock::duration StuckAfter() const;
    // A buffer that is neither the published one, nor reserved, nor pinned by a reader; -1 when
    // none is.
    int FreeBuffer() const;
    uint8_t* BufferBytes(int buffer) const;
    // Whether reservation is the one this writer holds set aside; a new segment or giving the
    // channel up ends it.
    bool Holds(const ChannelReservation& reservation) const;
    void Release();

    const ChannelName m_name;
    ChannelLocation m_location;
    SharedMemory m_control;
    std::shared_ptr<SharedMemory> m_frames; // null until the first frame
    bool m_claimed = false;
    uint32_t m_generation = 0;
    size_t m_capacity = 0;
    int m_filling = -1;
    int m_published = -1;
    int m_reserved = -1;
    uint32_t m_fillWidth = 0;
    uint32_t m_fillHeight = 0;
    int m_roomError = 0;
    std::optional<std::chrono::steady_clock::time_point> m_blockedSince; // since no buffer was free
};

} // namespace kit
