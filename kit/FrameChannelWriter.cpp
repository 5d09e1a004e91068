#include "kit/FrameChannelWriter.h"

#include "kit/Futex.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <set>
#include <unistd.h>

namespace kit {

FrameChannelWriter::FrameChannelWriter(ChannelName name)
    : m_name(std::move(name))
{
}

FrameChannelWriter::~FrameChannelWriter()
{
    Release();
}

int FrameChannelWriter::Claim()
{
    if (m_claimed)
        return 0;
    int error = EAGAIN;
    for (int attempt = 0; attempt < 3 && error == EAGAIN; ++attempt) {
        if (const int found = m_location.Find(m_name, true))
            return found;
        m_location.Lock();
        error = OpenControl();
        m_location.Unlock();
    }
    return error;
}

int FrameChannelWriter::OpenControl()
{
    const int folder = m_location.Folder();
    const std::string announced = m_location.ControlName();
    int error = announced.empty() ? ENOENT : m_control.Open(folder, announced, sizeof(ChannelControl));
    if (error != 0 && m_location.Announced()) {
        // None announced, or the one announced is gone or not the user's own: a new one.
        const std::string fresh = m_location.NewControlName();
        error = fresh.empty() ? EAGAIN : m_control.Create(folder, fresh, sizeof(ChannelControl));
        if (error == EEXIST)
            error = EAGAIN;
        if (error == 0 && (error = m_location.Announce(fresh)) != 0) {
            m_control.Close();
            unlinkat(folder, fresh.c_str(), 0);
        }
    } else if (error == ENOENT) {
        error = m_control.Create(folder, announced, sizeof(ChannelControl));
        if (error == EEXIST)
            error = EAGAIN; // made by another writer just now
    }
    if (error != 0)
        return error;
    if (!m_control.TryLock(kWriterLockOffset)) {
        m_control.Close();
        return EBUSY;
    }
    // The last reader of a writerless channel may have removed the block just now: only a
    // linked one is claimed, and nobody removes it while the lock is held.
    if (m_control.Unlinked()) {
        m_control.Close();
        return EAGAIN;
    }
    ChannelControl* control = Control();
    control->writerPid.store(getpid());
    control->magic.store(kChannelMagic);
    m_claimed = true;
    return 0;
}

void FrameChannelWriter::Offer(uint32_t width, uint32_t height, uint32_t framesPerSecond)
{
    if (!m_claimed)
        return;
    ChannelControl* control = Control();
    control->width.store(width);
    control->height.store(height);
    control->framesPerSecond.store(framesPerSecond);
}

bool FrameChannelWriter::MakeRoom(size_t bytes, bool fresh)
{
    if (m_frames && bytes <= m_capacity && !fresh)
        return true;
    ChannelControl* control = Control();
    const int folder = m_location.Folder();
    const std::string& controlName = m_location.ControlName();
    auto frames = std::make_shared<SharedMemory>();
    // A number is taken before its segment is made, so none is handed out twice, even by a
    // writer killed meanwhile; a name something else already has is passed over.
    uint32_t generation = control->generation.load();
    // A writer killed before us left its segments behind (one that left cleanly took them along).
    if (!m_frames)
        RemoveLeftFrames(folder, controlName, generation);
    int error = EEXIST;
    for (int attempt = 0; attempt < 4 && error == EEXIST; ++attempt) {
        generation = std::max(generation, control->generation.load()) + 1;
        control->generation.store(generation);
        error = frames->Create(folder, FramesName(controlName, generation), bytes * kChannelBuffers);
    }
    m_roomError = error;
    if (error != 0)
        return false;
    // A reservation of the old segment keeps that mapping alive for its holder, but ends here.
    const bool replaced = m_frames != nullptr;
    m_frames = std::move(frames);
    m_published = -1;
    m_reserved = -1;
    m_capacity = bytes;
    // Each published frame names its segment, so no reader copies a frame of the old segment
    // from the new one; the old segment stays mapped in readers that still hold it.
    if (replaced)
        unlinkat(folder, FramesName(controlName, m_generation).c_str(), 0);
    m_generation = generation;
    return true;
}

std::chrono::steady_clock::duration FrameChannelWriter::StuckAfter() const
{
    const uint32_t framesPerSecond = Control()->framesPerSecond.load();
    return std::chrono::microseconds(1000000 / (framesPerSecond ? framesPerSecond : 25));
}

int FrameChannelWriter::FreeBuffer() const
{
    ChannelControl* control = Control();
    const int32_t published = control->sequence.load() == 0 ? -1 : control->published.load();
    for (int step = 1; step <= kChannelBuffers; ++step) {
        const int candidate = (published + step + kChannelBuffers) % kChannelBuffers;
        if (candidate == published || candidate == m_reserved)
            continue;
        // Only a joined reader pins (an entry never used holds zeros). One that joins after its
        // entry is looked at can pin only the published buffer, which is not a candidate. Pins
        // in an earlier segment hold nothing here.
        const uint64_t pin = PinOf(m_generation, candidate);
        bool pinned = false;
        for (const ChannelReader& reader : control->readers)
            pinned = pinned || (reader.pid.load() != 0 && (reader.pinned.load() == pin || reader.held.load() == pin));
        if (!pinned)
            return candidate;
    }
    return -1;
}

uint8_t* FrameChannelWriter::BufferBytes(int buffer) const
{
    return static_cast<uint8_t*>(m_frames->Address()) + m_capacity * buffer;
}

uint8_t* FrameChannelWriter::Begin(uint32_t width, uint32_t height)
{
    m_filling = -1;
    if (!m_claimed || width == 0 || height == 0 || !MakeRoom(FrameBytes(width, height), false))
        return nullptr;
    m_filling = FreeBuffer();
    if (m_filling >= 0) {
        m_blockedSince.reset();
    } else if (!m_blockedSince) {
        m_blockedSince = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - *m_blockedSince >= StuckAfter()
        && MakeRoom(FrameBytes(width, height), true)) {
        // Readers have pinned every free buffer for a frame's time: they keep them, in the
        // segment they are in. Pins that come and go only cost the odd frame.
        m_blockedSince.reset();
        m_filling = FreeBuffer();
    }
    if (m_filling < 0)
        return nullptr;
    m_fillWidth = width;
    m_fillHeight = height;
    return BufferBytes(m_filling);
}

bool FrameChannelWriter::Reserve(uint32_t width, uint32_t height, ChannelReservation& reservation)
{
    if (!m_claimed || m_reserved >= 0 || width == 0 || height == 0 || !MakeRoom(FrameBytes(width, height), false))
        return false;
    const int buffer = FreeBuffer();
    if (buffer < 0)
        return false;
    m_reserved = buffer;
    reservation = {m_frames, buffer, BufferBytes(buffer), width, height};
    return true;
}

bool FrameChannelWriter::Holds(const ChannelReservation& reservation) const
{
    return m_claimed && m_reserved >= 0 && reservation.frames == m_frames && reservation.buffer == m_reserved;
}

uint64_t FrameChannelWriter::PublishReserved(const ChannelReservation& reservation)
{
    if (!Holds(reservation))
        return 0;
    m_reserved = -1;
    m_filling = reservation.buffer;
    m_fillWidth = reservation.width;
    m_fillHeight = reservation.height;
    return Publish();
}

void FrameChannelWriter::Unreserve(const ChannelReservation& reservation)
{
    if (Holds(reservation))
        m_reserved = -1;
}

uint64_t FrameChannelWriter::Publish()
{
    if (m_filling < 0)
        return 0;
    ChannelControl* control = Control();
    const uint64_t sequence = control->sequence.load() + 1;
    ChannelBuffer& buffer = control->buffers[m_filling];
    buffer.generation.store(m_generation);
    buffer.width.store(m_fillWidth);
    buffer.height.store(m_fillHeight);
    buffer.sequence.store(sequence);
    control->published.store(m_filling);
    control->sequence.store(sequence);
    control->wake.fetch_add(1);
    FutexWakeAll(control->wake);
    m_published = m_filling;
    m_filling = -1;
    return sequence;
}

const uint8_t* FrameChannelWriter::Published() const
{
    if (m_published < 0 || !m_frames)
        return nullptr;
    return BufferBytes(m_published);
}

int FrameChannelWriter::CountOtherReaders()
{
    if (!m_control.IsOpen()) {
        ChannelLocation location;
        if (location.OpenControl(m_name, m_control) != 0)
            return 0;
    }
    ChannelControl* control = Control();
    std::set<int32_t> programs;
    for (int i = 0; i < kChannelReaders; ++i) {
        ChannelReader& reader = control->readers[i];
        const int32_t pid = reader.pid.load();
        if (pid == 0)
            continue;
        if (!m_control.LockedByOther(ReaderLockOffset(i))) {
            // Its holder died. Taking the lock keeps a joining reader off while clearing.
            if (m_control.TryLock(ReaderLockOffset(i))) {
                ClearReader(reader);
                m_control.Unlock(ReaderLockOffset(i));
            }
            continue;
        }
        if (pid != getpid())
            programs.insert(pid);
    }
    return static_cast<int>(programs.size());
}

void FrameChannelWriter::Release()
{
    if (!m_claimed)
        return;
    // The generation stays: the next writer numbers on from it.
    Control()->writerPid.store(0);
    if (m_frames)
        unlinkat(m_location.Folder(), FramesName(m_location.ControlName(), m_generation).c_str(), 0);
    m_frames.reset();
    m_published = -1;
    m_reserved = -1;
    m_location.Lock();
    // A reader that joins later finds no channel; one still open sees it unlinked. With readers
    // left, the next writer takes the same block over and they stay joined.
    if (!HasLiveReaders(m_control))
        m_location.RemoveChannel();
    m_control.Unlock(kWriterLockOffset);
    m_location.Unlock();
    m_control.Close();
    m_claimed = false;
}

} // namespace kit
