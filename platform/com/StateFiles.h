#pragma once
// The files of the platform state directory, trusted only as ssh trusts its own: the directory
// and every file read from it must belong to the user (or to root) and be writable by no one
// else, and a file must be a regular file of sane size. Files are opened relative to the
// opened directory, so what was checked is what is read. Every refusal is reported once on the
// standard error, naming the path and the reason. Results are Win32 error codes. Any thread.
#include "platform/com/ComTypes.h"
#include "platform/com/FileDescriptor.h"

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace platform {

// Prints line on the standard error once per process: a refusal recurs at every lookup.
void ReportOnce(const std::string& line);

// Opens path as a directory of the user's own (or root's) that no one else can write. 0; or
// the open's errno, or EACCES for a directory that is not trusted, with reason saying why.
int OpenTrustedDirectory(const char* path, FileDescriptor& directory, std::string& reason);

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

// Replaces the file name of the open state directory with text, so that a reader finds the old
// file or the new one whole, even after a crash: written to name.new, flushed and renamed over
// name. The caller holds a lock that keeps other writers of name out. 0 or errno.
int ReplaceStateFile(const FileDescriptor& directory, const std::string& name, std::string_view text);

} // namespace platform
