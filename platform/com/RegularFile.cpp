/*
 * Opens a file only if it is a regular file, and reads or writes a whole length through short
 * transfers and interruptions. OpenRegularFile opens without blocking, so a FIFO with no writer
 * cannot stall it. It checks the type with fstat, then clears O_NONBLOCK again unless the caller
 * asked for it.
 */
#include "platform/com/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

FileDescriptor Refuse(FileDescriptor& file, int error)
{
    // Closes first and sets errno afterwards, because the close may change errno.
    file.Close();
    errno = error;
    return FileDescriptor();
}

} // namespace

FileDescriptor OpenRegularFile(const char* path, int flags, mode_t mode, struct stat* status)
{
    FileDescriptor file(::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
    if (!file)
        return file;
    struct stat own { };
    if (!status)
        status = &own;
    if (::fstat(file.Get(), status) != 0)
        return Refuse(file, errno);
    if (!S_ISREG(status->st_mode))
        return Refuse(file, EINVAL);
    // flags here are the caller's own, without the O_NONBLOCK added for the open.
    if ((flags & O_NONBLOCK) == 0) {
        const int current = ::fcntl(file.Get(), F_GETFL);
        if (current < 0 || ::fcntl(file.Get(), F_SETFL, current & ~O_NONBLOCK) != 0)
            return Refuse(file, errno);
    }
    return file;
}

bool WriteAll(int fd, const void* data, size_t size)
{
    auto bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A write that takes nothing is reported as EIO, which ends the loop instead of repeating
        // it forever.
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// pread reads at the given offset and leaves the descriptor's position alone. A zero read, meaning
// the file ended early, gives false without setting errno.
bool ReadAt(int fd, void* data, size_t size, off_t offset)
{
    auto bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::pread(fd, bytes, size, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<size_t>(got);
        offset += got;
    }
    return true;
}

} // namespace platform
