/*
 * Resolves three known user folders from HOME and the XDG variables, and creates folders,
 * reporting Windows-style codes. SHGetFolderPathW checks its arguments, lets FolderPath choose the
 * path (parsing user-dirs.dirs for Documents and Pictures), requires an existing directory, and
 * copies WideFolderText into the caller's MAX_PATH buffer. SHCreateDirectory turns the wide path
 * into UTF-8, rejects a path that does not convert back unchanged, creates it with std::filesystem
 * and maps the outcome to an error code.
 */
#include "platform/shell/ShellFolders.h"

#include "platform/com/Text.h"

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// An environment variable holding an absolute path; relative values are ignored, as the XDG
// base directories require.
std::optional<fs::path> AbsoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    // An unset, empty or relative value gives nothing.
    if (!value || value[0] != '/')
        return std::nullopt;
    return fs::path(value);
}

// The value of `key` in user-dirs.dirs: a double-quoted, shell-escaped "$HOME/..." or
// absolute path. The last valid assignment wins, as when the shell sources the file.
std::optional<fs::path> UserDirectory(const fs::path& home, std::string_view key)
{
    // If the file cannot be opened, the read loop never runs and the result is nothing.
    const auto config = AbsoluteVariable("XDG_CONFIG_HOME").value_or(home / ".config");
    std::ifstream in(config / "user-dirs.dirs");
    std::optional<fs::path> found;
    std::string line;
    while (std::getline(in, line)) {
        std::string_view rest(line);
        // Leading spaces and tabs are skipped, and a blank line becomes empty.
        rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
        // The key must be followed at once by `="`, so a longer name such as the key followed by
        // "2" does not match.
        if (!rest.starts_with(key) || rest.substr(key.size(), 2) != "=\"")
            continue;
        rest.remove_prefix(key.size() + 2);
        std::string value;
        bool closed = false;
        // A backslash drops itself and keeps the next character: `$HOME/A\"B"` reads as
        // `$HOME/A"B`. A trailing backslash is kept as it is.
        for (size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == '"') {
                closed = true;
                break;
            }
            if (rest[i] == '\\' && i + 1 < rest.size())
                ++i;
            value += rest[i];
        }
        // A value with no closing quote skips the line and leaves an earlier result in place.
        if (!closed)
            continue;
        constexpr std::string_view homeVariable = "$HOME";
        // $HOME is replaced only when it stands alone or is followed by '/'. With HOME "/h",
        // "$HOME/Docs" gives "/h/Docs", while "$HOMEX" is neither form and is ignored.
        if (value.starts_with(homeVariable)
            && (value.size() == homeVariable.size() || value[homeVariable.size()] == '/'))
            found = home.string() + value.substr(homeVariable.size());
        else if (value.starts_with('/'))
            found = fs::path(value);
    }
    return found;
}

std::optional<fs::path> FolderPath(int folder)
{
    // An absolute HOME is required for all three folders, even when XDG_DATA_HOME is set.
    const auto home = AbsoluteVariable("HOME");
    if (!home)
        return std::nullopt;
    switch (folder) {
    case CSIDL_PERSONAL:
        // The default is used when user-dirs.dirs has no valid entry for the key.
        return UserDirectory(*home, "XDG_DOCUMENTS_DIR").value_or(*home / "Documents");
    case CSIDL_MYPICTURES:
        return UserDirectory(*home, "XDG_PICTURES_DIR").value_or(*home / "Pictures");
    case CSIDL_LOCAL_APPDATA:
        return AbsoluteVariable("XDG_DATA_HOME").value_or(*home / ".local" / "share");
    }
    return std::nullopt;
}

bool IsKnownFolder(int folder)
{
    return folder == CSIDL_PERSONAL || folder == CSIDL_MYPICTURES || folder == CSIDL_LOCAL_APPDATA;
}

// The folder's path as wide text without a trailing "/" (the root stays "/"); nothing when
// the bytes are not text the wide side can carry back unchanged.
std::optional<std::wstring> WideFolderText(const fs::path& folder)
{
    // Normalising then trimming turns "/h/./Docs/" into "/h/Docs"; the loop stops at one
    // character, so "/" survives.
    std::string text = folder.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    if (!platform::IsValidUtf8(text))
        return std::nullopt;
    return platform::FromUtf8(text);
}

} // namespace

HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD flags, LPWSTR path)
{
    if (!path)
        return E_POINTER;
    // The buffer is emptied before any further check, so every later failure leaves it empty.
    path[0] = L'\0';
    if (!IsKnownFolder(folder) || flags != SHGFP_TYPE_CURRENT)
        return E_INVALIDARG;
    const auto folderPath = FolderPath(folder);
    std::error_code error;
    // The error_code overload makes a missing or unreadable path give false instead of throwing.
    if (!folderPath || !fs::is_directory(*folderPath, error))
        return E_FAIL;
    const auto text = WideFolderText(*folderPath);
    // The text must be shorter than MAX_PATH to leave room for the terminator, which the copy
    // includes.
    if (!text || text->size() >= static_cast<size_t>(MAX_PATH))
        return E_FAIL;
    std::wmemcpy(path, text->c_str(), text->size() + 1);
    return S_OK;
}

int SHCreateDirectory(HWND, LPCWSTR path)
{
    // An empty string also fails here, because its first character is the terminator.
    if (!path || path[0] != L'/')
        return ERROR_BAD_PATHNAME;
    const std::wstring wide(path);
    const std::string bytes = platform::ToUtf8(wide);
    // A character the file system cannot be given unchanged would name another folder.
    if (platform::FromUtf8(bytes) != wide)
        return ERROR_BAD_PATHNAME;
    const fs::path folder(bytes);
    std::error_code error;
    // create_directories returns true only when it created something; it returns false both when
    // the folder already existed and when it failed.
    if (fs::create_directories(folder, error))
        return ERROR_SUCCESS;
    // Existence is checked before the error code because an existing directory gives false with no
    // error; a file at the path gives ERROR_FILE_EXISTS.
    std::error_code ignored;
    if (fs::is_directory(folder, ignored))
        return ERROR_ALREADY_EXISTS;
    if (fs::exists(folder, ignored))
        return ERROR_FILE_EXISTS;
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted
        || error == std::errc::read_only_file_system)
        return ERROR_ACCESS_DENIED;
    if (error == std::errc::filename_too_long)
        return ERROR_FILENAME_EXCED_RANGE;
    return ERROR_PATH_NOT_FOUND;
}
