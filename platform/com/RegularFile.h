#pragma once
// Opening a file that must be a regular file: a FIFO, device or socket in its place can neither
// stall the open nor be taken for the file. [any thread]
#include "platform/com/FileDescriptor.h"

#include <sys/types.h>

namespace platform {

// open(2) of path with flags (and mode, for O_CREAT), kept only when it names a regular file.
// The open never blocks; the descriptor returned blocks again, unless flags asked for
// O_NONBLOCK. On failure an empty descriptor with errno set: open's error, or EINVAL for
// anything but a regular file (a directory, FIFO, device or socket).
FileDescriptor OpenRegularFile(const char* path, int flags, mode_t mode = 0);

} // namespace platform
