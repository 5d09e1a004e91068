#pragma once
// Opening a file that must be a regular file: a FIFO, device or socket in its place can neither
// stall the open nor be taken for the file. [any thread]
#include "platform/com/FileDescriptor.h"

#include <cstddef>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// open(2) of path with flags (and mode, for O_CREAT), kept only when it names a regular file.
// The open never blocks; the descriptor returned blocks again, unless flags asked for
// O_NONBLOCK. On failure an empty descriptor with errno set: open's error, or EINVAL for
// anything but a regular file (a directory, FIFO, device or socket). status, when given,
// receives the file's fstat.
FileDescriptor OpenRegularFile(const char* path, int flags, mode_t mode = 0, struct stat* status = nullptr);

// Writes all size bytes, through short writes and interruptions; false with errno set (EIO
// for a write that took nothing) otherwise.
bool WriteAll(int fd, const void* data, size_t size);

// Reads size bytes at offset; false when the file ends before or a read fails.
bool ReadAt(int fd, void* data, size_t size, off_t offset);

} // namespace platform
