/*
 * Maps a file in a folder read-write and shared, and places one-byte open-file-description locks
 * on it. Open checks the file's type, owner, permission bits and length before mapping; Create
 * makes the file exclusively and reserves its bytes first. Both close any earlier mapping and end
 * in Map, which takes over the descriptor and guards the mapping. Close undoes all of this and
 * also runs on destruction and move-assignment.
 */
#include "kit/SharedMemory.h"

#include "kit/BusErrorGuard.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kit {

SharedMemory::~SharedMemory()
{
    Close();
}

// The moved-from object is left with no address, size 0 and guard -1, like a new one.
SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : m_fd(std::move(other.m_fd))
    , m_guard(std::exchange(other.m_guard, -1))
    , m_address(std::exchange(other.m_address, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{
}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = std::move(other.m_fd);
        m_guard = std::exchange(other.m_guard, -1);
        m_address = std::exchange(other.m_address, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

int SharedMemory::Map(platform::FileDescriptor fd, size_t size)
{
    // Members change only once mmap succeeds; on failure the object stays closed and errno is
    // returned.
    void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.Get(), 0);
    if (address == MAP_FAILED)
        return errno;
    m_fd = std::move(fd);
    m_guard = GuardMapping(address, size);
    m_address = address;
    m_size = size;
    return 0;
}

int SharedMemory::Open(int folder, const std::string& name, size_t size)
{
    Close();
    // Non-blocking: a FIFO planted under the name must not hold the open.
    platform::FileDescriptor fd(
        openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd)
        return errno;
    struct stat status {};
    if (fstat(fd.Get(), &status) != 0)
        return errno;
    // An object another user made, or one others may open, could show them the camera picture
    // or feed readers frames of their own.
    if (!S_ISREG(status.st_mode) || status.st_uid != geteuid() || (status.st_mode & 077) != 0)
        return EACCES;
    const size_t length = static_cast<size_t>(status.st_size);
    // An empty file, or one shorter than the request, is refused: size 4096 on a 1000-byte file
    // gives EPROTO.
    if (length == 0 || length < size)
        return EPROTO;
    return Map(std::move(fd), size == 0 ? length : size);
}

int SharedMemory::Create(int folder, const std::string& name, size_t size)
{
    Close();
    platform::FileDescriptor fd(
        openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd)
        return errno;
    // Reserved now: a tmpfs that runs out later would kill whoever touches the missing page.
    int error = posix_fallocate(fd.Get(), 0, static_cast<off_t>(size));
    // posix_fallocate returns its error rather than setting errno. The unlink below covers a
    // failed reservation and a failed map alike, and O_EXCL made the name this call's own.
    if (error == 0)
        error = Map(std::move(fd), size);
    if (error != 0)
        unlinkat(folder, name.c_str(), 0);
    return error;
}

void SharedMemory::Close()
{
    UnguardMapping(m_guard);
    m_guard = -1;
    if (m_address)
        munmap(m_address, m_size);
    m_fd = platform::FileDescriptor();
    m_address = nullptr;
    m_size = 0;
}

bool SharedMemory::Unlinked() const
{
    struct stat status {};
    // st_nlink reaches 0 once every name of the file is removed while the descriptor is still
    // open.
    return m_fd && fstat(m_fd.Get(), &status) == 0 && status.st_nlink == 0;
}

namespace {

struct flock ByteLock(short type, size_t offset)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    // Length 1 locks just the byte at offset; 0 would mean up to the end of the file.
    lock.l_len = 1;
    return lock;
}

} // namespace

bool SharedMemory::TryLock(size_t offset) const
{
    struct flock lock = ByteLock(F_WRLCK, offset);
    return fcntl(m_fd.Get(), F_OFD_SETLK, &lock) == 0;
}

void SharedMemory::Unlock(size_t offset) const
{
    struct flock lock = ByteLock(F_UNLCK, offset);
    fcntl(m_fd.Get(), F_OFD_SETLK, &lock);
}

bool SharedMemory::LockedByOther(size_t offset) const
{
    struct flock lock = ByteLock(F_WRLCK, offset);
    // F_OFD_GETLK reports a lock that would conflict. This descriptor's own lock does not
    // conflict, so it reads as unlocked, and a failed call counts as not locked.
    return fcntl(m_fd.Get(), F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

} // namespace kit
