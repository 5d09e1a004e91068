/*
 * Opens, checks and reads the state directory and the files in it, and replaces those files
 * atomically. OpenStateDirectory and OpenStateFile refuse anything that belongs to someone other
 * than the user or root, or that group or others can write; each problem is reported once to
 * stderr. ReadStateFile keeps to a size limit while it reads. ReplaceStateFile writes
 * "<name>.new", syncs it, renames it over the name, then syncs the directory. OpenTrustedDirectory
 * and ReplaceStateFile give errno values; the other functions give Win32 codes.
 */
#include "platform/com/StateFiles.h"

#include "platform/com/RegularFile.h"
#include "platform/com/StateDirectory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>

namespace platform {

namespace {

void Report(const std::string& message)
{
    ReportOnce("tarnwick: " + message);
}

// Why status (of what) cannot be trusted, or nothing when it can.
std::string Distrust(const struct stat& status)
{
    if (status.st_uid != geteuid() && status.st_uid != 0)
        return "it belongs to user id " + std::to_string(status.st_uid) + ", not to user id "
            + std::to_string(geteuid());
    if (status.st_mode & (S_IWGRP | S_IWOTH)) {
        char mode[8];
        // Only the permission bits are printed, so mode 0100664 shows as "0664".
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        return std::string("others can write it (mode ") + mode + ")";
    }
    return {};
}

LONG Refuse(const std::filesystem::path& path, const std::string& reason)
{
    Report("refusing " + path.string() + ": " + reason);
    return ERROR_ACCESS_DENIED;
}

LONG Damaged(const std::filesystem::path& path, const std::string& reason)
{
    Report("ignoring " + path.string() + " as damaged: " + reason);
    return ERROR_BADDB;
}

std::string TooLarge(off_t limit)
{
    return "larger than " + std::to_string(limit) + " bytes";
}

} // namespace

// Each distinct line is printed once per process. The set keeps every line it has printed.
void ReportOnce(const std::string& line)
{
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard lock(mutex);
    if (reported.insert(line).second)
        std::fprintf(stderr, "%s\n", line.c_str());
}

int OpenTrustedDirectory(const char* path, FileDescriptor& directory, std::string& reason)
{
    directory = FileDescriptor(open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status { };
    if (!directory || fstat(directory.Get(), &status) != 0) {
        // errno is saved before strerror and the descriptor reset, since either may change it.
        const int error = errno;
        reason = std::strerror(error);
        directory = FileDescriptor();
        return error;
    }
    reason = Distrust(status);
    if (reason.empty())
        return 0;
    directory = FileDescriptor();
    return EACCES;
}

LONG OpenStateDirectory(bool create, FileDescriptor& directory)
{
    const std::filesystem::path path = StateDirectory();
    if (path.empty()) {
        Report("no state directory: HOME is unset and the user has no home in the password "
               "database; set TARNWICK_STATE_DIR");
        return ERROR_PATH_NOT_FOUND;
    }
    std::string reason;
    int error = OpenTrustedDirectory(path.c_str(), directory, reason);
    if (error == ENOENT && create) {
        std::error_code ignored;
        // Parent directories are created with default modes, and failures there are ignored. The
        // state directory itself is made 0700; EEXIST from another process that created it first
        // is accepted, and the directory is checked again.
        std::filesystem::create_directories(path.parent_path(), ignored);
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return ERROR_PATH_NOT_FOUND;
        error = OpenTrustedDirectory(path.c_str(), directory, reason);
    }
    if (error == ENOENT)
        return ERROR_FILE_NOT_FOUND;
    // ENOTDIR is what O_DIRECTORY gives when the path is something other than a directory.
    if (error != 0)
        return Refuse(path, error == ENOTDIR ? "it is not a directory" : reason);
    return ERROR_SUCCESS;
}

LONG OpenStateFile(
    const FileDescriptor& directory, const char* name, off_t limit, FileDescriptor& file, struct stat& status)
{
    // O_NONBLOCK keeps a FIFO at this name from stalling the open; the type check follows.
    file = FileDescriptor(openat(directory.Get(), name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file)
        return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_READ_FAULT;
    const std::filesystem::path path = StateDirectory() / name;
    if (fstat(file.Get(), &status) != 0)
        return ERROR_READ_FAULT;
    if (!S_ISREG(status.st_mode))
        return Damaged(path, "it is not a regular file");
    if (const std::string reason = Distrust(status); !reason.empty())
        return Refuse(path, reason);
    if (status.st_size > limit)
        return Damaged(path, TooLarge(limit));
    return ERROR_SUCCESS;
}

LONG ReadStateFile(const FileDescriptor& file, off_t limit, std::string& text)
{
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(file.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return ERROR_READ_FAULT;
        if (got == 0)
            return ERROR_SUCCESS;
        // A file that grows while it is read stops at the limit all the same.
        if (static_cast<off_t>(text.size()) + got > limit)
            return ERROR_BADDB;
        // The size from OpenStateFile is not relied on, because text.size() + got is checked on
        // every read. With a 16 MiB limit, reading stops at the first chunk that would pass 16
        // MiB.
        text.append(buffer, static_cast<size_t>(got));
    }
}

LONG ReadStateFile(const char* name, off_t limit, std::string& text)
{
    FileDescriptor directory;
    if (const LONG result = OpenStateDirectory(false, directory); result != ERROR_SUCCESS)
        return result;
    FileDescriptor file;
    struct stat status { };
    if (const LONG result = OpenStateFile(directory, name, limit, file, status); result != ERROR_SUCCESS)
        return result;
    return ReadStateFile(file, limit, text);
}

// O_TRUNC overwrites a leftover "registry.new" from a failed earlier run, and O_NOFOLLOW refuses a
// symbolic link at that name. On any failure the temporary file is removed and the old file stays.
int ReplaceStateFile(const FileDescriptor& directory, const std::string& name, std::string_view text)
{
    const std::string temporary = name + ".new";
    FileDescriptor file(openat(directory.Get(), temporary.c_str(),
        O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
    if (!file)
        return errno;
    int error = 0;
    if (!WriteAll(file.Get(), text.data(), text.size()) || fsync(file.Get()) != 0)
        error = errno;
    // Close can report a failed write, but it does not replace an error already recorded from
    // write or fsync.
    if (!file.Close() && error == 0)
        error = errno;
    if (error == 0 && renameat(directory.Get(), temporary.c_str(), directory.Get(), name.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlinkat(directory.Get(), temporary.c_str(), 0);
        return error;
    }
    // The rename itself must reach the disk too, or a crash could bring the old file back.
    fsync(directory.Get());
    return 0;
}

} // namespace platform
