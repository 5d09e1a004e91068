/*
 * Works out where a device's channel objects live and what the control block is called, and
 * manages the announcement file used in the /dev/shm case. Find resets all state, then prefers a
 * trusted XDG_RUNTIME_DIR, where the control name is derived from a hash of the state directory's
 * path and the device tag. Failing that, it opens /dev/shm and the state directory and reads the
 * announced name. Lock, Announce, Withdraw and ReadAnnouncement act through the state directory
 * descriptor Find opened. The free functions handle the control block's reader entries and frame
 * segment names.
 */
#include "kit/ChannelLocation.h"

#include "platform/com/StateFiles.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cwctype>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

constexpr const char* kSharedMemoryFolder = "/dev/shm";
// An announcement holds one name.
constexpr off_t kAnnouncementLimit = 256;

// FNV-1a: the same in every process, unlike std::hash.
uint64_t Fnv1a(const void* data, size_t bytes)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) {
        hash ^= p[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string Hex(const unsigned char* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

std::string Hex(uint64_t value, int digits)
{
    static const char kDigits[] = "0123456789abcdef";
    // Fixed width, filled from the lowest digit: value 0x1f with 4 digits gives "001f", and higher
    // bits are dropped, so DeviceTag keeps only the low 32 bits of the hash.
    std::string text(digits, '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[i] = kDigits[value & 15];
    return text;
}

// Sixteen random bytes in hex; empty when the system gives none.
std::string RandomHex()
{
    unsigned char bytes[16];
    size_t got = 0;
    // An interrupted call (n < 0 with EINTR) adds nothing and is retried; any other error gives
    // up.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno != EINTR)
            return {};
        got += n > 0 ? static_cast<size_t>(n) : 0;
    }
    return Hex(bytes, sizeof bytes);
}

std::string DeviceTag(const std::wstring& device)
{
    std::string readable;
    // The readable part keeps only ASCII letters and digits, at most 32 of them. The hash covers
    // the whole wide string, so "Cam 1" and "Cam-1" both read "Cam1-" yet carry the hashes of
    // different bytes.
    for (wchar_t c : device)
        if (c < 128 && std::iswalnum(c) && readable.size() < 32)
            readable += static_cast<char>(c);
    return readable + "-" + Hex(Fnv1a(device.data(), device.size() * sizeof(wchar_t)), 8);
}

// The runtime folder, when nobody but the user (or root) can make objects in it.
platform::FileDescriptor OpenRuntimeFolder(const std::string& path)
{
    platform::FileDescriptor folder;
    std::string reason;
    // On a nonzero result the reason is reported once, and Find tests the returned descriptor
    // before using it.
    if (platform::OpenTrustedDirectory(path.c_str(), folder, reason) != 0)
        platform::ReportOnce("Pellix kit: not using XDG_RUNTIME_DIR " + path + " (" + reason
            + "); \"Virtual Camera\" lives in /dev/shm.");
    return folder;
}

bool IsControlName(const std::string& name)
{
    // Text read from a file becomes a name inside the folder; allowing only letters, digits and
    // '-' keeps a '/' or "." out of it.
    if (name.size() < 4 || name.size() > 200 || name.compare(0, 3, "tw-") != 0)
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-'))
            return false;
    return true;
}

} // namespace

int ChannelLocation::Find(const ChannelName& name, bool writer)
{
    // Everything is reset first, so a failed Find leaves no folder or name from an earlier call.
    m_folder = platform::FileDescriptor();
    m_stateDirectory = platform::FileDescriptor();
    m_device = DeviceTag(name.device);
    m_controlName.clear();
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        m_folder = OpenRuntimeFolder(runtime);
        if (m_folder) {
            // Normalising makes spellings such as "a/./b" and "a/b" hash alike, so every process
            // derives the same name.
            const std::string state = name.stateDirectory.lexically_normal().string();
            m_folderPath = runtime;
            m_announced = false;
            m_controlName = "tw-" + Hex(Fnv1a(state.data(), state.size()), 16) + "-" + m_device;
            return 0;
        }
    }
    m_folder = platform::FileDescriptor(open(kSharedMemoryFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_folder)
        return errno;
    m_folderPath = kSharedMemoryFolder;
    m_announced = true;
    // A missing state directory becomes ENOENT; any other failure becomes EACCES.
    switch (platform::OpenStateDirectory(writer, m_stateDirectory)) {
    case ERROR_SUCCESS:
        break;
    case ERROR_FILE_NOT_FOUND:
        return ENOENT;
    default:
        return EACCES;
    }
    // May be empty when nothing is announced; Find still returns 0, and OpenControl turns the
    // empty name into ENOENT.
    m_controlName = ReadAnnouncement();
    return 0;
}

int ChannelLocation::OpenControl(const ChannelName& name, SharedMemory& control)
{
    if (const int error = Find(name, false))
        return error;
    if (m_controlName.empty())
        return ENOENT;
    return control.Open(Folder(), m_controlName, sizeof(ChannelControl));
}

void ChannelLocation::Lock()
{
    // Waits for an exclusive lock; only an interrupted wait is retried.
    if (m_announced && m_stateDirectory)
        while (flock(m_stateDirectory.Get(), LOCK_EX) != 0 && errno == EINTR) {
        }
}

void ChannelLocation::Unlock()
{
    if (m_announced && m_stateDirectory)
        flock(m_stateDirectory.Get(), LOCK_UN);
}

std::string ChannelLocation::NewControlName() const
{
    const std::string random = RandomHex();
    // An empty result stays empty, so the caller can tell that no name could be made.
    return random.empty() ? random : "tw-" + random + "-" + m_device;
}

std::string ChannelLocation::AnnouncementName() const
{
    return "channel-" + m_device;
}

std::string ChannelLocation::ReadAnnouncement() const
{
    platform::FileDescriptor file;
    struct stat status {};
    std::string text;
    if (platform::OpenStateFile(m_stateDirectory, AnnouncementName().c_str(), kAnnouncementLimit, file, status)
            != ERROR_SUCCESS
        || platform::ReadStateFile(file, kAnnouncementLimit, text) != ERROR_SUCCESS)
        return {};
    // Announce writes a trailing newline, which is dropped before the name is checked.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return IsControlName(text) ? text : std::string();
}

int ChannelLocation::Announce(const std::string& name)
{
    // Under Lock, as ReplaceStateFile asks: a reader finds the old name or the new one.
    if (const int error = platform::ReplaceStateFile(m_stateDirectory, AnnouncementName(), name + "\n"))
        return error;
    // Updated only after the file was replaced.
    m_controlName = name;
    return 0;
}

void ChannelLocation::Withdraw(const std::string& name)
{
    // Removed only while it still names this name, so a newer announcement by another writer
    // stays.
    if (m_stateDirectory && ReadAnnouncement() == name)
        unlinkat(m_stateDirectory.Get(), AnnouncementName().c_str(), 0);
}

void ChannelLocation::RemoveChannel()
{
    // In the runtime folder there is no state directory, so Withdraw does nothing there.
    unlinkat(Folder(), m_controlName.c_str(), 0);
    Withdraw(m_controlName);
}

bool HasLiveReaders(const SharedMemory& control)
{
    const auto* block = static_cast<const ChannelControl*>(control.Address());
    // A recorded pid alone is not enough: an entry whose lock no one holds belongs to a process
    // that has gone.
    for (int i = 0; i < kChannelReaders; ++i)
        if (block->readers[i].pid.load() != 0 && control.LockedByOther(ReaderLockOffset(i)))
            return true;
    return false;
}

void ClearReader(ChannelReader& reader)
{
    reader.pinned.store(kNotPinned);
    reader.held.store(kNotPinned);
    // pid is cleared last, after pinned and held.
    reader.pid.store(0);
}

std::string FramesName(const std::string& controlName, uint32_t generation)
{
    // Generation 7 of control block "tw-x" is "tw-x-7".
    return controlName + "-" + std::to_string(generation);
}

void RemoveLeftFrames(int folder, const std::string& controlName, uint32_t newest)
{
    // With newest 5 this removes 5 and 4, then stops since 3 + 2 is not above 5; newest 1 removes
    // only 1, and 0 removes nothing.
    for (uint32_t generation = newest; generation != 0 && generation + 2 > newest; --generation)
        unlinkat(folder, FramesName(controlName, generation).c_str(), 0);
}

} // namespace kit
