#include "platform/com/RegistryStore.h"

#include "platform/com/StateDirectory.h"
#include "platform/com/StateFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

constexpr const char* kFileName = "registry";
constexpr const char* kLockFileName = "registry.lock";
// Far above any registry the servers write; a larger file is damaged.
constexpr off_t kSizeLimit = 16 << 20;

// The last tree parsed, with its file still open: while the cache holds the file, its inode
// cannot be reused by a newer file, so an equal device, inode, size and time mean the same file.
struct Cache {
    std::mutex mutex;
    std::filesystem::path path;
    FileDescriptor file;
    struct stat status { };
    std::shared_ptr<const RegistryTree> tree;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
        && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Reads and parses the registry file of the open state directory; a missing file is an empty
// registry.
LONG Load(const FileDescriptor& directory, std::optional<RegistryTree>& tree)
{
    FileDescriptor file;
    struct stat status { };
    std::string text;
    LONG result = OpenStateFile(directory, kFileName, kSizeLimit, file, status);
    if (result == ERROR_FILE_NOT_FOUND) {
        tree.emplace();
        return ERROR_SUCCESS;
    }
    if (result == ERROR_SUCCESS)
        result = ReadStateFile(file, kSizeLimit, text);
    if (result != ERROR_SUCCESS)
        return result;
    tree = RegistryTree::Parse(text);
    return tree ? ERROR_SUCCESS : ERROR_BADDB;
}

} // namespace

LONG RegistryStore::Read(std::shared_ptr<const RegistryTree>& tree)
{
    static const auto empty = std::make_shared<const RegistryTree>();
    FileDescriptor directory;
    LONG result = OpenStateDirectory(false, directory);
    FileDescriptor file;
    struct stat status { };
    if (result == ERROR_SUCCESS)
        result = OpenStateFile(directory, kFileName, kSizeLimit, file, status);
    if (result == ERROR_FILE_NOT_FOUND) {
        tree = empty;
        return ERROR_SUCCESS;
    }
    if (result != ERROR_SUCCESS)
        return result;

    const auto path = StateDirectory() / kFileName;
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    if (cache.tree && cache.path == path && SameFile(cache.status, status)) {
        tree = cache.tree;
        return ERROR_SUCCESS;
    }
    std::string text;
    if (const LONG read = ReadStateFile(file, kSizeLimit, text); read != ERROR_SUCCESS)
        return read;
    auto parsed = RegistryTree::Parse(text);
    if (!parsed)
        return ERROR_BADDB;
    cache.path = path;
    cache.file = std::move(file);
    cache.status = status;
    cache.tree = std::make_shared<const RegistryTree>(std::move(*parsed));
    tree = cache.tree;
    return ERROR_SUCCESS;
}

LONG RegistryStore::Update(const std::function<LONG(RegistryTree& tree, bool& changed)>& change)
{
    FileDescriptor directory;
    if (const LONG result = OpenStateDirectory(true, directory); result != ERROR_SUCCESS)
        return result;
    FileDescriptor lockFile(
        openat(directory.Get(), kLockFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!lockFile)
        return ERROR_ACCESS_DENIED;
    while (flock(lockFile.Get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return ERROR_LOCK_VIOLATION;
    }
    std::optional<RegistryTree> tree;
    if (const LONG result = Load(directory, tree); result != ERROR_SUCCESS)
        return result;
    bool changed = false;
    if (const LONG result = change(*tree, changed); result != ERROR_SUCCESS || !changed)
        return result;
    // The lock is released as lockFile closes, after the new file is in place.
    return ReplaceStateFile(directory, kFileName, tree->Serialize()) == 0 ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

} // namespace platform
