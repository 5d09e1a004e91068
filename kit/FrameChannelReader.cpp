#include "kit/FrameChannelReader.h"

#include "kit/BusErrorGuard.h"
#include "kit/Futex.h"
#include "kit/Picture.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <unistd.h>

namespace kit {

bool ReadOfferedPicture(const ChannelName& name, OfferedPicture& offered)
{
    ChannelLocation location;
    SharedMemory control;
    if (location.OpenControl(name, control) != 0)
        return false;
    const auto* block = static_cast<const ChannelControl*>(control.Address());
    offered = {block->width.load(), block->height.load(), block->framesPerSecond.load()};
    return offered.width != 0 && offered.height != 0;
}

FrameChannelReader::FrameChannelReader(ChannelName name)
    : m_name(std::move(name))
{
}

FrameChannelReader::~FrameChannelReader()
{
    Leave();
}

int FrameChannelReader::Join()
{
    Leave();
    // Only a writer makes the block, so nothing is left behind once both sides are gone.
    if (const int error = m_location.OpenControl(m_name, *m_control))
        return error;
    ChannelControl* control = Control();
    for (int i = 0; i < kChannelReaders; ++i) {
        if (!m_control->TryLock(ReaderLockOffset(i)))
            continue;
        control->readers[i].pinned.store(kNotPinned);
        control->readers[i].held.store(kNotPinned);
        control->readers[i].pid.store(getpid());
        m_entry = i;
        return 0;
    }
    m_control->Close();
    return EMFILE;
}

void FrameChannelReader::Leave()
{
    if (m_entry >= 0) {
        // A frame still lent out was read from a channel whose writer has gone (a reader that
        // lends is kept until the loan ends, so it leaves only to join a new writer's block).
        ClearReader(Control()->readers[m_entry]);
        m_control->Unlock(ReaderLockOffset(m_entry));
        m_entry = -1;
        RemoveIfAbandoned();
    }
    // Mappings a lent frame shares stay with it.
    m_frames = std::make_shared<SharedMemory>();
    m_generation = 0;
    m_control = std::make_shared<SharedMemory>();
}

void FrameChannelReader::RemoveIfAbandoned()
{
    // Holding the writer's lock proves there is no writer, and keeps one from claiming the
    // block while it goes (a writer checks, once it holds the lock, that its block is linked).
    m_location.Lock();
    if (m_control->TryLock(kWriterLockOffset)) {
        if (!HasLiveReaders(*m_control) && !m_control->Unlinked()) {
            // Frames a writer that died left behind go too.
            RemoveLeftFrames(m_location.Folder(), m_location.ControlName(), Control()->generation.load());
            m_location.RemoveChannel();
        }
        m_control->Unlock(kWriterLockOffset);
    }
    m_location.Unlock();
}

bool FrameChannelReader::MapGeneration(uint32_t generation)
{
    if (generation == m_generation && m_frames->IsOpen())
        return true;
    // A frame lent out of the old segment keeps that mapping.
    m_frames = std::make_shared<SharedMemory>();
    m_generation = 0;
    // Mapped as long as it is: a segment the writer has since replaced may be shorter than the
    // current one, and is unlinked soon after (then this fails and the next frame serves).
    if (generation == 0
        || m_frames->Open(m_location.Folder(), FramesName(m_location.ControlName(), generation), 0) != 0)
        return false;
    m_generation = generation;
    return true;
}

bool FrameChannelReader::EnsureJoined()
{
    // A writer that went away and a new one that made the block anew: join that one.
    return (m_entry >= 0 && !m_control->Unlinked()) || Join() == 0;
}

bool FrameChannelReader::PinNewest(std::atomic<uint64_t>& slot, uint64_t after, PinnedFrame& frame)
{
    ChannelControl* control = Control();
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (control->sequence.load() <= after)
            return false;
        const int32_t published = control->published.load();
        if (published < 0 || published >= kChannelBuffers)
            return false;
        // The segment the frame was written into, which the writer leaves alone once it has
        // moved to a new one.
        const ChannelBuffer& buffer = control->buffers[published];
        const uint32_t generation = buffer.generation.load();
        slot.store(PinOf(generation, published));
        if (control->published.load() != published || buffer.generation.load() != generation) {
            slot.store(kNotPinned);
            continue;
        }
        if (!MapGeneration(generation)) {
            slot.store(kNotPinned);
            return false;
        }
        const uint32_t width = buffer.width.load();
        const uint32_t height = buffer.height.load();
        const uint64_t sequence = buffer.sequence.load();
        // A writer in a later segment may reuse the entry meanwhile: it writes the generation
        // first, so an unchanged one vouches for the rest.
        if (buffer.generation.load() != generation) {
            slot.store(kNotPinned);
            continue;
        }
        const size_t capacity = m_frames->Size() / kChannelBuffers;
        // The sides are bounded before they are multiplied, so a damaged block cannot wrap the size.
        if (sequence <= after || width == 0 || width > kMaxPictureSide || height > kMaxPictureSide
            || FrameBytes(width, height) > capacity) {
            slot.store(kNotPinned);
            return false;
        }
        frame = {static_cast<const uint8_t*>(m_frames->Address()) + capacity * published, width, height, sequence};
        return true;
    }
    return false;
}

uint64_t FrameChannelReader::ReadNewest(uint64_t after, const FrameUse& use)
{
    if (!EnsureJoined())
        return 0;
    std::atomic<uint64_t>& pinned = Control()->readers[m_entry].pinned;
    PinnedFrame frame;
    if (!PinNewest(pinned, after, frame))
        return 0;
    const bool whole = GuardedRead(frame.bytes, FrameBytes(frame.width, frame.height),
        [&] { use(frame.bytes, frame.width, frame.height); });
    pinned.store(kNotPinned);
    if (!whole) {
        // Mapped anew at the next frame, as long as the object is then.
        m_frames = std::make_shared<SharedMemory>();
        m_generation = 0;
        return 0;
    }
    return frame.sequence;
}

std::shared_ptr<const LentFrame> FrameChannelReader::LendNewest(uint64_t after)
{
    if (m_lent.load() || !EnsureJoined())
        return nullptr;
    std::atomic<uint64_t>& held = Control()->readers[m_entry].held;
    PinnedFrame frame;
    if (!PinNewest(held, after, frame))
        return nullptr;
    m_lent.store(true);
    return std::shared_ptr<const LentFrame>(new LentFrame(
        frame.bytes, frame.width, frame.height, frame.sequence, shared_from_this(), m_control, m_frames, &held));
}

bool FrameChannelReader::WaitNewer(uint64_t after, std::chrono::steady_clock::time_point deadline)
{
    const bool joined = EnsureJoined();
    {
        std::lock_guard lock(m_waitMutex);
        if (m_stopped.load())
            return false;
        if (joined)
            m_waitingOn = m_control;
    }
    std::atomic<uint32_t>& word = joined ? Control()->wake : m_unjoinedWake;
    for (;;) {
        // The word before the sequence: a publish after this load changes it, so the wait
        // below returns at once.
        const uint32_t seen = word.load();
        if (m_stopped.load() || (joined && Control()->sequence.load() > after) || !FutexWait(word, seen, deadline))
            break;
    }
    std::lock_guard lock(m_waitMutex);
    m_waitingOn.reset();
    return !m_stopped.load();
}

void FrameChannelReader::StopWaiting()
{
    std::lock_guard lock(m_waitMutex);
    m_stopped.store(true);
    std::atomic<uint32_t>& word
        = m_waitingOn ? static_cast<ChannelControl*>(m_waitingOn->Address())->wake : m_unjoinedWake;
    // Other readers of the block wake too, find nothing new and wait on.
    word.fetch_add(1);
    FutexWakeAll(word);
}

LentFrame::LentFrame(const uint8_t* bytes, uint32_t width, uint32_t height, uint64_t sequence,
    std::shared_ptr<FrameChannelReader> reader, std::shared_ptr<SharedMemory> control,
    std::shared_ptr<SharedMemory> frames, std::atomic<uint64_t>* held)
    : bytes(bytes)
    , width(width)
    , height(height)
    , sequence(sequence)
    , m_reader(std::move(reader))
    , m_control(std::move(control))
    , m_frames(std::move(frames))
    , m_held(held)
{
}

LentFrame::~LentFrame()
{
    // The buffer first: once the reader may lend again, it may pin the held slot anew.
    m_held->store(kNotPinned);
    m_reader->m_lent.store(false);
}

} // namespace kit
