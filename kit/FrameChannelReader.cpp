#include "kit/FrameChannelReader.h"

#include "kit/Picture.h"

#include <cerrno>
#include <cstddef>
#include <sys/mman.h>
#include <unistd.h>

namespace kit {

namespace {

} // namespace

bool ReadOfferedPicture(const std::string& controlName, OfferedPicture& offered)
{
    SharedMemory control;
    if (control.Open(controlName, sizeof(ChannelControl), false) != 0)
        return false;
    const auto* block = static_cast<const ChannelControl*>(control.Address());
    offered = {block->width.load(), block->height.load(), block->framesPerSecond.load()};
    return offered.width != 0 && offered.height != 0;
}

FrameChannelReader::FrameChannelReader(std::string controlName)
    : m_controlName(std::move(controlName))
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
    if (const int error = m_control.Open(m_controlName, sizeof(ChannelControl), false))
        return error;
    ChannelControl* control = Control();
    for (int i = 0; i < kChannelReaders; ++i) {
        if (!m_control.TryLock(ReaderLockOffset(i)))
            continue;
        control->readers[i].pinned.store(kNotPinned);
        control->readers[i].pid.store(getpid());
        m_entry = i;
        return 0;
    }
    m_control.Close();
    return EMFILE;
}

void FrameChannelReader::Leave()
{
    if (m_entry >= 0) {
        ChannelReader& reader = Control()->readers[m_entry];
        reader.pinned.store(kNotPinned);
        reader.pid.store(0);
        m_control.Unlock(ReaderLockOffset(m_entry));
        m_entry = -1;
        RemoveIfAbandoned();
    }
    m_frames.Close();
    m_generation = 0;
    m_control.Close();
}

void FrameChannelReader::RemoveIfAbandoned()
{
    // Holding the writer's lock proves there is no writer, and keeps one from claiming the
    // block while it goes (a writer checks, once it holds the lock, that its block is linked).
    if (!m_control.TryLock(kWriterLockOffset))
        return;
    ChannelControl* control = Control();
    bool readers = false;
    for (int i = 0; i < kChannelReaders; ++i)
        readers = readers || (control->readers[i].pid.load() != 0 && m_control.LockedByOther(ReaderLockOffset(i)));
    if (!readers) {
        // Frames a writer that died left behind go too.
        if (const uint32_t generation = control->generation.load())
            shm_unlink(ChannelFramesName(m_controlName, generation).c_str());
        shm_unlink(m_controlName.c_str());
    }
    m_control.Unlock(kWriterLockOffset);
}

bool FrameChannelReader::MapGeneration(uint32_t generation)
{
    if (generation == m_generation && m_frames.IsOpen())
        return true;
    m_frames.Close();
    m_generation = 0;
    // Mapped as long as it is: a segment the writer has since replaced may be shorter than the
    // current one, and is unlinked soon after (then this fails and the next frame serves).
    if (generation == 0 || m_frames.Open(ChannelFramesName(m_controlName, generation), 0, false) != 0)
        return false;
    m_generation = generation;
    return true;
}

uint64_t FrameChannelReader::ReadNewest(uint64_t after, const FrameUse& use)
{
    // A writer that went away and a new one that made the block anew: join that one.
    if (m_entry < 0 || m_control.Unlinked()) {
        if (Join() != 0)
            return 0;
    }
    ChannelControl* control = Control();
    ChannelReader& self = control->readers[m_entry];
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (control->sequence.load() <= after)
            return 0;
        const int32_t published = control->published.load();
        if (published < 0 || published >= kChannelBuffers)
            return 0;
        self.pinned.store(published);
        if (control->published.load() != published) {
            self.pinned.store(kNotPinned);
            continue;
        }
        // The segment the frame was written into, which the writer leaves alone once it has
        // moved to a new one.
        const ChannelBuffer& buffer = control->buffers[published];
        if (!MapGeneration(buffer.generation.load())) {
            self.pinned.store(kNotPinned);
            return 0;
        }
        const uint32_t width = buffer.width.load();
        const uint32_t height = buffer.height.load();
        const uint64_t sequence = buffer.sequence.load();
        const size_t capacity = m_frames.Size() / kChannelBuffers;
        // The sides are bounded before they are multiplied, so a damaged block cannot wrap the size.
        const bool usable = sequence > after && width != 0 && width <= kMaxPictureSide && height <= kMaxPictureSide
            && FrameBytes(width, height) <= capacity;
        if (usable)
            use(static_cast<const uint8_t*>(m_frames.Address()) + capacity * published, width, height);
        self.pinned.store(kNotPinned);
        return usable ? sequence : 0;
    }
    return 0;
}

} // namespace kit
