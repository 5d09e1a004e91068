#pragma once
// Whole-file reads and replacements under an exclusive advisory lock (flock), so a file is
// never read or written while another process holds it: the stand-in for opening a file
// without sharing. Any thread.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class LockedFile {
public:
    // The bytes of the regular file at path; nothing when it is missing, not a regular file,
    // locked elsewhere, larger than limit bytes or cannot be read to its end. Never blocks on
    // a FIFO and never holds more than limit bytes.
    static std::optional<std::string> Read(const std::filesystem::path& path, size_t limit);

    // Replaces the file at path with bytes, or leaves it exactly as it was and returns false:
    // the bytes go to a temporary file in the same folder, are flushed, and the temporary file
    // is renamed over path. The new file keeps the old one's mode, and its owner and group where
    // the process may give them. Fails when path's folder is missing, when an existing path is not
    // a regular file we may write, or when it is locked elsewhere. Creates no folder.
    static bool Replace(const std::filesystem::path& path, std::string_view bytes);
};
