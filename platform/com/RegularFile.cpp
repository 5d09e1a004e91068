#include "platform/com/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

namespace {

FileDescriptor Refuse(FileDescriptor& file, int error)
{
    file.Close();
    errno = error;
    return FileDescriptor();
}

} // namespace

FileDescriptor OpenRegularFile(const char* path, int flags, mode_t mode)
{
    FileDescriptor file(::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
    if (!file)
        return file;
    struct stat status { };
    if (::fstat(file.Get(), &status) != 0)
        return Refuse(file, errno);
    if (!S_ISREG(status.st_mode))
        return Refuse(file, EINVAL);
    if ((flags & O_NONBLOCK) == 0) {
        const int current = ::fcntl(file.Get(), F_GETFL);
        if (current < 0 || ::fcntl(file.Get(), F_SETFL, current & ~O_NONBLOCK) != 0)
            return Refuse(file, errno);
    }
    return file;
}

} // namespace platform
