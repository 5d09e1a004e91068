#pragma once
// The shell's known user folders, taken from the XDG user directories, and folder creation.
// Documents and Pictures come from XDG_DOCUMENTS_DIR and XDG_PICTURES_DIR in user-dirs.dirs
// ($XDG_CONFIG_HOME, else $HOME/.config), else $HOME/Documents and $HOME/Pictures; the local
// application-data folder is $XDG_DATA_HOME, else $HOME/.local/share.
#include "platform/com/ComTypes.h"

inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
inline constexpr int CSIDL_MYPICTURES = 0x0027;

inline constexpr DWORD SHGFP_TYPE_CURRENT = 0;

// Writes the folder's current path, without a trailing "/", into path (MAX_PATH wide
// characters) and returns S_OK. A folder that does not exist as a directory, cannot be
// determined (no absolute HOME) or whose path does not fit the buffer is not found: the call
// returns E_FAIL and leaves path empty. E_POINTER for a null path, E_INVALIDARG for another
// folder or flag. owner and token are accepted and unused: the folders are always the
// calling user's. Any thread.
HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);

// Creates the folder at the absolute path together with any missing parents. Returns
// ERROR_SUCCESS, ERROR_ALREADY_EXISTS (a folder is there already), ERROR_FILE_EXISTS (a file is
// there), ERROR_BAD_PATHNAME (null, empty or relative path), ERROR_ACCESS_DENIED,
// ERROR_FILENAME_EXCED_RANGE or ERROR_PATH_NOT_FOUND. owner is unused. Any thread.
int SHCreateDirectory(HWND owner, LPCWSTR path);
