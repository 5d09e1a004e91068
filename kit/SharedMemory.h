#pragma once
// A shared-memory object of the channel (a file in the channel's folder, FrameChannel.h) mapped
// read-write, and the open-file-description locks the channel keeps on its bytes. Objects are
// named relative to the opened folder and never through a symbolic link. A mapping cut short
// under its users reads as zeros rather than ending the process (BusErrorGuard.h). Errors as
// errno values.
#include "platform/com/FileDescriptor.h"

#include <cstddef>
#include <string>

namespace kit {

class SharedMemory {
public:
    SharedMemory() = default;
    ~SharedMemory();
    SharedMemory(SharedMemory&& other) noexcept;
    SharedMemory& operator=(SharedMemory&& other) noexcept;

    // Opens the existing object name in folder and maps its first size bytes, or all of it for
    // size 0. EACCES for anything but a regular file of the user's own that no one else may
    // open; ELOOP for a symbolic link; EPROTO for an object shorter than size.
    int Open(int folder, const std::string& name, size_t size);
    // Creates name in folder, exclusively (EEXIST when anything has that name), with its size
    // bytes reserved now (ENOSPC when the folder cannot hold them), and maps it. Nothing is
    // left behind on failure.
    int Create(int folder, const std::string& name, size_t size);
    void Close();

    void* Address() const { return m_address; }
    size_t Size() const { return m_size; }
    bool IsOpen() const { return m_address != nullptr; }
    // The object has been unlinked since it was opened.
    bool Unlinked() const;

    // Takes or gives back a write lock on one byte, without waiting; false when another open
    // description holds it.
    bool TryLock(size_t offset) const;
    void Unlock(size_t offset) const;
    // Whether another open description holds a lock on the byte.
    bool LockedByOther(size_t offset) const;

private:
    int Map(platform::FileDescriptor fd, size_t size);

    platform::FileDescriptor m_fd;
    int m_guard = -1;
    void* m_address = nullptr;
    size_t m_size = 0;
};

} // namespace kit
