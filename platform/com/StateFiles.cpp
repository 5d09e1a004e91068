#include "platform/com/StateFiles.h"

#include "platform/com/StateDirectory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>

namespace platform {

namespace {

// Each distinct refusal once per process: the registry is read on every object creation.
void Report(const std::string& message)
{
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard lock(mutex);
    if (reported.insert(message).second)
        std::fprintf(stderr, "tarnwick: %s\n", message.c_str());
}

// Why status (of what) cannot be trusted, or nothing when it can.
std::string Distrust(const struct stat& status)
{
    if (status.st_uid != geteuid() && status.st_uid != 0)
        return "it belongs to user id " + std::to_string(status.st_uid) + ", not to user id "
            + std::to_string(geteuid());
    if (status.st_mode & (S_IWGRP | S_IWOTH)) {
        char mode[8];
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

LONG OpenStateDirectory(bool create, FileDescriptor& directory)
{
    const std::filesystem::path path = StateDirectory();
    if (path.empty()) {
        Report("no state directory: HOME is unset and the user has no home in the password "
               "database; set TARNWICK_STATE_DIR");
        return ERROR_PATH_NOT_FOUND;
    }
    directory = FileDescriptor(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory && errno == ENOENT && create) {
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return ERROR_PATH_NOT_FOUND;
        directory = FileDescriptor(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (!directory) {
        if (errno == ENOENT)
            return ERROR_FILE_NOT_FOUND;
        return Refuse(path, errno == ENOTDIR ? "it is not a directory" : std::strerror(errno));
    }
    struct stat status { };
    if (fstat(directory.Get(), &status) != 0)
        return ERROR_READ_FAULT;
    if (const std::string reason = Distrust(status); !reason.empty()) {
        directory = FileDescriptor();
        return Refuse(path, reason);
    }
    return ERROR_SUCCESS;
}

LONG OpenStateFile(
    const FileDescriptor& directory, const char* name, off_t limit, FileDescriptor& file, struct stat& status)
{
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

} // namespace platform
