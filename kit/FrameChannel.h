#pragma once
// The channel between the renderer and the readers of a kit device, in other processes or in
// the renderer's own: shared memory in two parts, in a folder no other user can write
// (ChannelLocation.h says where and under which names).
//
//   control block       the block below (fixed size, all zero = no writer yet)
//   frame segments      three frame buffers each, made anew (next generation) when a larger
//                       picture needs more room or readers pin every free buffer
//
// Frames are bottom-up RGB24. Each segment's memory is reserved when it is made.
//
// No torn frame, no waiting writer: a reader pins the buffer it copies (its entry's `pinned`,
// naming the buffer and its segment's generation) and checks afterwards that the buffer it
// pinned is still the published one, so the writer, which never writes the published buffer
// nor one pinned in its segment, cannot be writing it. A reader may also lend one frame out
// without copying it ("Virtual Camera" hands it downstream as its sample): that buffer is
// pinned the same way in the entry's `held` until the loan ends. When pins leave the writer no
// free buffer for a frame's time, it moves to a fresh segment and leaves the pinned buffers to
// their readers, who keep the old segment mapped: a stuck reader costs memory, never the
// others' frames.
//
// Generations are handed out in turn and never reused while the block exists, not even by the
// next writer, so a reader never takes a new writer's segment for the one it has mapped.
//
// Readers are told apart by entries in the control block, each held by an open-file-
// description lock on the entry's first byte: a reader that dies loses its lock, and the
// writer, finding the lock free, clears the entry. The writer holds a lock on the magic word.
// Only a writer makes the channel; whichever side is last to go (the writer when no reader
// remains, else the last reader) removes it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace kit {

inline constexpr uint32_t kChannelMagic = 0x54574B33; // "TWK3"
inline constexpr int kChannelBuffers = 3;
inline constexpr int kChannelReaders = 64;
inline constexpr uint64_t kNotPinned = 0;

// A pin: the buffer and the generation of the segment it is in (never 0).
inline uint64_t PinOf(uint32_t generation, int buffer)
{
    return static_cast<uint64_t>(generation) << 32 | static_cast<uint32_t>(buffer);
}

struct ChannelBuffer {
    // The frame segment the frame was written into; written before the rest, so a reader that
    // finds it unchanged after reading the rest read the rest of that frame.
    std::atomic<uint32_t> generation;
    std::atomic<uint32_t> width;
    std::atomic<uint32_t> height;
    std::atomic<uint64_t> sequence;
};

struct ChannelReader {
    std::atomic<int32_t> pid; // 0: free
    std::atomic<uint64_t> pinned; // PinOf the buffer being copied, or kNotPinned
    std::atomic<uint64_t> held; // PinOf the buffer lent out, or kNotPinned
    char lockByte[8]; // the entry's lock covers this byte alone
};

struct ChannelControl {
    std::atomic<uint32_t> magic; // kChannelMagic once a writer has set the block up
    std::atomic<int32_t> writerPid;
    // The picture the writer offers (its output format); 0 until a writer sets one.
    std::atomic<uint32_t> width;
    std::atomic<uint32_t> height;
    std::atomic<uint32_t> framesPerSecond;
    // The last generation handed out (0: none yet); its segment's buffers are a third of its
    // length each.
    std::atomic<uint32_t> generation;
    // The newest frame: its buffer and sequence number (0: none yet).
    std::atomic<int32_t> published;
    std::atomic<uint64_t> sequence;
    // Changed, and its waiters woken (Futex.h), after each publish, so readers waiting for a
    // frame wake as soon as it is there; also by a reader ending its own wait.
    std::atomic<uint32_t> wake;
    ChannelBuffer buffers[kChannelBuffers];
    ChannelReader readers[kChannelReaders];
};

// Where the locks are: the writer's on the magic word, each reader's on its entry.
inline constexpr size_t kWriterLockOffset = offsetof(ChannelControl, magic);
inline size_t ReaderLockOffset(int index)
{
    return offsetof(ChannelControl, readers) + sizeof(ChannelReader) * index + offsetof(ChannelReader, lockByte);
}

static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<int32_t>::is_always_lock_free,
    "the control block is shared between processes");

// Which channel: a device's under a platform state directory.
struct ChannelName {
    std::filesystem::path stateDirectory;
    std::wstring device;
};

inline size_t FrameBytes(uint32_t width, uint32_t height)
{
    return static_cast<size_t>(width) * height * 3;
}

} // namespace kit
