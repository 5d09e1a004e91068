#include "kit/FrameChannelWriter.h"

#include <cstddef>
#include <set>
#include <sys/mman.h>
#include <unistd.h>

namespace kit {

FrameChannelWriter::FrameChannelWriter(std::string controlName)
    : m_controlName(std::move(controlName))
{
}

FrameChannelWriter::~FrameChannelWriter()
{
    Release();
}

bool FrameChannelWriter::Claim()
{
    if (m_claimed)
        return true;
    for (int attempt = 0; attempt < 3 && !m_claimed; ++attempt) {
        if (!m_control.IsOpen() && m_control.Open(m_controlName, sizeof(ChannelControl), true) != 0)
            return false;
        if (!m_control.TryLock(kWriterLockOffset))
            return false;
        // The last reader of a writerless channel may have removed the block just now: only
        // a linked one is claimed, and nobody removes it while the lock is held.
        if (m_control.Unlinked()) {
            m_control.Close();
            continue;
        }
        ChannelControl* control = Control();
        control->writerPid.store(getpid());
        control->magic.store(kChannelMagic);
        m_generation = control->generation.load();
        m_claimed = true;
    }
    return m_claimed;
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

bool FrameChannelWriter::MakeRoom(size_t bytes)
{
    if (m_frames && bytes <= m_capacity)
        return true;
    ChannelControl* control = Control();
    const uint32_t old = m_generation;
    const uint32_t generation = std::max(old, control->generation.load()) + 1;
    const std::string name = ChannelFramesName(m_controlName, generation);
    auto frames = std::make_shared<SharedMemory>();
    if (frames->Create(name, bytes * kChannelBuffers) != 0) {
        shm_unlink(name.c_str());
        return false;
    }
    // A reservation of the old segment keeps that mapping alive for its holder, but ends here.
    m_frames = std::move(frames);
    m_published = -1;
    m_reserved = -1;
    m_capacity = bytes;
    m_generation = generation;
    // Each published frame names its segment, so no reader copies a frame of the old segment
    // from the new one; the old segment stays mapped in readers that still hold it.
    control->generation.store(generation);
    if (old != 0)
        shm_unlink(ChannelFramesName(m_controlName, old).c_str());
    return true;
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
        // entry is looked at can pin only the published buffer, which is not a candidate.
        bool pinned = false;
        for (const ChannelReader& reader : control->readers) {
            pinned = pinned
                || (reader.pid.load() != 0 && (reader.pinned.load() == candidate || reader.held.load() == candidate));
        }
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
    if (!m_claimed || width == 0 || height == 0 || !MakeRoom(FrameBytes(width, height)))
        return nullptr;
    m_filling = FreeBuffer();
    if (m_filling < 0)
        return nullptr;
    m_fillWidth = width;
    m_fillHeight = height;
    return BufferBytes(m_filling);
}

bool FrameChannelWriter::Reserve(uint32_t width, uint32_t height, ChannelReservation& reservation)
{
    if (!m_claimed || m_reserved >= 0 || width == 0 || height == 0 || !MakeRoom(FrameBytes(width, height)))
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
    if (!m_control.IsOpen() && m_control.Open(m_controlName, sizeof(ChannelControl), false) != 0)
        return 0;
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
                reader.pinned.store(kNotPinned);
                reader.held.store(kNotPinned);
                reader.pid.store(0);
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
    ChannelControl* control = Control();
    control->generation.store(0);
    control->writerPid.store(0);
    if (m_generation != 0)
        shm_unlink(ChannelFramesName(m_controlName, m_generation).c_str());
    m_frames.reset();
    m_published = -1;
    m_reserved = -1;
    bool readers = false;
    for (int i = 0; i < kChannelReaders; ++i)
        readers = readers || (control->readers[i].pid.load() != 0 && m_control.LockedByOther(ReaderLockOffset(i)));
    // A reader that joins later makes the block anew; one still open sees it unlinked.
    if (!readers)
        shm_unlink(m_controlName.c_str());
    m_control.Unlock(kWriterLockOffset);
    m_control.Close();
    m_claimed = false;
}

} // namespace kit
