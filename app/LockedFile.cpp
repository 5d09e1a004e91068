#include "app/LockedFile.h"

#include "platform/com/RegularFile.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using Descriptor = platform::FileDescriptor;

// Opened without blocking, so that a FIFO in the file's place cannot stall the open, and kept
// only as a regular file nobody else holds locked; else empty, errno set.
Descriptor OpenLocked(const std::filesystem::path& path, int flags, struct stat& status)
{
    Descriptor file = platform::OpenRegularFile(path.c_str(), flags | O_NONBLOCK, 0, &status);
    if (file && ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        file.Close();
        errno = error;
    }
    return file;
}

// The new file takes the old one's owner where it may (only root can give a file away; a
// group the user belongs to is kept either way) and its mode, so a file the user made private
// stays private. The owner goes first: a change of owner clears set-id bits.
bool KeepAccess(const Descriptor& fresh, const struct stat& old)
{
    const bool owned = ::fchown(fresh.Get(), old.st_uid, old.st_gid) == 0
        || ::fchown(fresh.Get(), static_cast<uid_t>(-1), old.st_gid) == 0;
    static_cast<void>(owned); // else the process's own owner and group stand
    return ::fchmod(fresh.Get(), old.st_mode & 07777) == 0;
}

// A new file beside target, named so that no settings file can take its name.
std::filesystem::path TemporaryPath(const std::filesystem::path& target)
{
    static std::atomic<unsigned> counter {0};
    return target.parent_path()
        / (".saving-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp");
}

} // namespace

std::optional<std::string> LockedFile::Read(const std::filesystem::path& path, size_t limit)
{
    struct stat status { };
    const Descriptor file = OpenLocked(path, O_RDONLY, status);
    if (!file || static_cast<uintmax_t>(status.st_size) > limit)
        return std::nullopt;
    // The size is only a hint: a file can grow while it is read, and some report none.
    std::string bytes;
    bytes.reserve(static_cast<size_t>(status.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t count = ::read(file.Get(), chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return bytes;
        if (static_cast<size_t>(count) > limit - bytes.size())
            return std::nullopt;
        bytes.append(chunk, static_cast<size_t>(count));
    }
}

bool LockedFile::Replace(const std::filesystem::path& path, std::string_view bytes)
{
    // The old file is held locked until the new one has taken its place; opening it for
    // writing also keeps a read-only file as it is.
    struct stat oldStatus { };
    const Descriptor old = OpenLocked(path, O_WRONLY, oldStatus);
    if (!old && errno != ENOENT)
        return false;

    std::filesystem::path temporary;
    int freshFd = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryPath(path);
        freshFd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (freshFd >= 0 || errno != EEXIST)
            break;
    }
    Descriptor fresh(freshFd);
    if (!fresh)
        return false;
    const bool written = (!old || KeepAccess(fresh, oldStatus))
        && platform::WriteAll(fresh.Get(), bytes.data(), bytes.size()) && ::fsync(fresh.Get()) == 0
        && fresh.Close() && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!written)
        ::unlink(temporary.c_str());
    return written;
}
