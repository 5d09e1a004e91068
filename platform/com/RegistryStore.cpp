#include "platform/com/RegistryStore.h"

#include "platform/com/StateDirectory.h"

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
constexpr const char* kNewFileName = "registry.new";
constexpr const char* kLockFileName = "registry.lock";

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    int Get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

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

bool ReadAll(int fd, std::string& text)
{
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        text.append(buffer, static_cast<size_t>(got));
    }
}

bool WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t put = write(fd, text.data(), text.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        text.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

// Reads and parses the file at path; a missing file is an empty registry.
LONG Load(const std::filesystem::path& path, std::optional<RegistryTree>& tree)
{
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        if (errno != ENOENT)
            return ERROR_READ_FAULT;
        tree.emplace();
        return ERROR_SUCCESS;
    }
    std::string text;
    if (!ReadAll(file.Get(), text))
        return ERROR_READ_FAULT;
    tree = RegistryTree::Parse(text);
    return tree ? ERROR_SUCCESS : ERROR_BADDB;
}

LONG Replace(const std::filesystem::path& directory, const RegistryTree& tree)
{
    const auto newPath = directory / kNewFileName;
    FileDescriptor file(open(newPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!file)
        return ERROR_WRITE_FAULT;
    if (!WriteAll(file.Get(), tree.Serialize()) || fsync(file.Get()) != 0)
        return ERROR_WRITE_FAULT;
    if (rename(newPath.c_str(), (directory / kFileName).c_str()) != 0)
        return ERROR_WRITE_FAULT;
    // The rename itself must reach the disk too, or a crash could bring the old file back.
    FileDescriptor folder(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder)
        fsync(folder.Get());
    return ERROR_SUCCESS;
}

} // namespace

LONG RegistryStore::Read(std::shared_ptr<const RegistryTree>& tree)
{
    const auto path = StateDirectory() / kFileName;
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        if (errno != ENOENT)
            return ERROR_READ_FAULT;
        static const auto empty = std::make_shared<const RegistryTree>();
        tree = empty;
        return ERROR_SUCCESS;
    }
    struct stat status { };
    if (fstat(file.Get(), &status) != 0)
        return ERROR_READ_FAULT;

    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    if (cache.tree && cache.path == path && SameFile(cache.status, status)) {
        tree = cache.tree;
        return ERROR_SUCCESS;
    }
    std::string text;
    if (!ReadAll(file.Get(), text))
        return ERROR_READ_FAULT;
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
    const auto directory = StateDirectory();
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    FileDescriptor lockFile(open((directory / kLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lockFile)
        return ERROR_ACCESS_DENIED;
    while (flock(lockFile.Get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return ERROR_LOCK_VIOLATION;
    }
    std::optional<RegistryTree> tree;
    if (const LONG result = Load(directory / kFileName, tree); result != ERROR_SUCCESS)
        return result;
    bool changed = false;
    if (const LONG result = change(*tree, changed); result != ERROR_SUCCESS || !changed)
        return result;
    // The lock is released as lockFile closes, after the new file is in place.
    return Replace(directory, *tree);
}

} // namespace platform
