#pragma once
// A POSIX shared-memory object mapped read-write, and the open-file-description locks the
// channel keeps on its bytes. Errors as errno values.
#include <cstddef>
#include <string>

namespace kit {

class SharedMemory {
public:
    SharedMemory() = default;
    ~SharedMemory();
    SharedMemory(SharedMemory&& other) noexcept;
    SharedMemory& operator=(SharedMemory&& other) noexcept;

    // Opens (creating it when create is set) and maps size bytes; an object shorter than
    // size is extended, with zeros. Size 0 maps the object as long as it is. 0 or errno;
    // EACCES for an object another user owns or that others may open.
    int Open(const std::string& name, size_t size, bool create);
    // Creates the object anew, empty, size bytes long. 0 or errno.
    int Create(const std::string& name, size_t size);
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
    int m_fd = -1;
    void* m_address = nullptr;
    size_t m_size = 0;
};

} // namespace kit
