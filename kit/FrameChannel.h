#pragma once
// The channel between the renderer and the readers of a kit device, in other processes or in
// the renderer's own: POSIX shared memory in two parts.
//
//   /tw-<state>-<device>          the control block below (fixed size, all zero = no writer)
//   /tw-<state>-<device>-<gen>    three frame buffers, made anew (generation + 1) when a
//                                 larger picture needs more room
//
// <state> is a hash of the platform state directory, <device> the device's name reduced to
// letters and digits plus its own hash. Frames are bottom-up RGB24.
//
// No torn frame, no waiting writer: a reader pins the buffer it copies (its entry's `pinned`)
// and checks afterwards that the buffer it pinned is still the published one, so the writer,
// which never writes the published buffer nor a pinned one, cannot be writing it. A reader
// may also lend one frame out without copying it ("Virtual Camera" hands it downstream as its
// sample): that buffer is pinned the same way in the entry's `held` until the loan ends. With
// three buffers the writer always finds one free unless two other buffers are pinned at once,
// and then it drops that frame rather than wait.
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

inline constexpr uint32_t kChannelMagic = 0x54574B32; // "TWK2"
inline constexpr int kChannelBuffers = 3;
inline constexpr int kChannelReaders = 64;
inline constexpr int32_t kNotPinned = -1;

struct ChannelBuffer {
    // The frame segment the frame was written into.
    std::atomic<uint32_t> generation;
    std::atomic<uint32_t> width;
    std::atomic<uint32_t> height;
    std::atomic<uint64_t> sequence;
};

struct ChannelReader {
    std::atomic<int32_t> pid; // 0: free
    std::atomic<int32_t> pinned; // buffer being copied, or kNotPinned
    std::atomic<int32_t> held; // buffer lent out, or kNotPinned
    char lockByte[8]; // the entry's lock covers this byte alone
};

struct ChannelControl {
    std::atomic<uint32_t> magic; // kChannelMagic once a writer has set the block up
    std::atomic<int32_t> writerPid;
    // The picture the writer offers (its output format); 0 until a writer sets one.
    std::atomic<uint32_t> width;
    std::atomic<uint32_t> height;
    std::atomic<uint32_t> framesPerSecond;
    // The frame segment in use (0: none); its buffers are a third of its length each.
    std::atomic<uint32_t> generation;
    // The newest frame: its buffer and sequence number (0: none yet).
    std::atomic<int32_t> published;
    std::atomic<uint64_t> sequence;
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

// The shared-memory names of a device's channel under a state directory.
std::string ChannelControlName(const std::filesystem::path& stateDirectory, const std::wstring& device);
std::string ChannelFramesName(const std::string& controlName, uint32_t generation);

inline size_t FrameBytes(uint32_t width, uint32_t height)
{
    return static_cast<size_t>(width) * height * 3;
}

} // namespace kit
