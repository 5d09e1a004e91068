#pragma once
// The files of the platform state directory, trusted only as ssh trusts its own: the directory
// and every file read from it must belong to the user (or to root) and be writable by no one
// else, and a file must be a regular file of sane size. Files are opened relative to the
// opened directory, so what was checked is what is read. Every refusal is reported once on the
// standard error, naming the path and the reason. Results are Win32 error codes. Any thread.
#include "platform/com/ComTypes.h"
#include "platform/com/FileDescriptor.h"

#include <string>
#include <sys/stat.h>

namespace platform {

// Opens the state directory. ERROR_FILE_NOT_FOUND when it does not exist (and create is false);
// ERROR_PATH_NOT_FOUND when there is no home to hold it; ERROR_ACCESS_DENIED when it is not a
// directory of the user's own that only the user can write. With create, a missing directory is
// made with mode 0700 (its missing parents as usual).
LONG OpenStateDirectory(bool create, FileDescriptor& directory);

// Opens the file name of the open state directory for reading, never blocking on something
// that is not a regular file. ERROR_FILE_NOT_FOUND when it is missing; ERROR_ACCESS_DENIED when
// it belongs to someone else or others can write it; ERROR_BADDB (a damaged store) when it is
// not a regular file or holds more than limit bytes.
LONG OpenStateFile(const FileDescriptor& directory, const char* name, off_t limit, FileDescriptor& file,
    struct stat& status);

// Reads an opened state file whole; ERROR_BADDB when it has grown past limit bytes.
LONG ReadStateFile(const FileDescriptor& file, off_t limit, std::string& text);

// OpenStateDirectory, OpenStateFile and ReadStateFile in one: the whole text of name.
LONG ReadStateFile(const char* name, off_t limit, std::string& text);

} // namespace platform
