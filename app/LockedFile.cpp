#include "app/LockedFile.h"

#include "platform/com/FileDescriptor.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using Descriptor = platform::FileDescriptor;

bool IsLockedRegularFile(const Descriptor& file)
{
    struct stat status { };
    return file && ::fstat(file.Get(), &status) == 0 && S_ISREG(status.st_mode)
        && ::flock(file.Get(), LOCK_EX | LOCK_NB) == 0;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// A new file beside target, named so that no settings file can take its name.
std::filesystem::path TemporaryPath(const std::filesystem::path& target)
{
    static std::atomic<unsigned> counter {0};
    return target.parent_path()
        / (".saving-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp");
}

} // namespace

std::optional<std::string> LockedFile::Read(const std::filesystem::path& path)
{
    // Non-blocking so that a FIFO in the file's place cannot stall the open.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!IsLockedRegularFile(file))
        return std::nullopt;
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t count = ::read(file.Get(), chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return bytes;
        bytes.append(chunk, static_cast<size_t>(count));
    }
}

bool LockedFile::Replace(const std::filesystem::path& path, std::string_view bytes)
{
    // The old file is held locked until the new one has taken its place; opening it for
    // writing also keeps a read-only file as it is.
    const int oldFd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (oldFd < 0 && errno != ENOENT)
        return false;
    const Descriptor old(oldFd);
    if (old && !IsLockedRegularFile(old))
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
    const bool written = WriteAll(fresh.Get(), bytes) && ::fsync(fresh.Get()) == 0 && fresh.Close()
        && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!written)
        ::unlink(temporary.c_str());
    return written;
}
