#pragma once
// The registry: a tree of keys with typed values, kept in one file under the platform state
// directory. Every change is written to a temporary file and renamed over the old one under
// a file lock, so concurrent processes never see half a registry. Results are Win32 error
// codes (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_BADDB for a damaged file, ...).
#include "platform/com/ComTypes.h"

struct RegistryKey;
using HKEY = RegistryKey*;
using REGSAM = DWORD;

extern const HKEY HKEY_CLASSES_ROOT;
extern const HKEY HKEY_CURRENT_USER;
extern const HKEY HKEY_LOCAL_MACHINE;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Opens or creates a key (and its missing parents).
LONG RegCreateKeyW(HKEY parent, LPCWSTR subKey, HKEY* result);
// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist.
LONG RegOpenKeyExW(HKEY parent, LPCWSTR subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCloseKey(HKEY key);
// name NULL or "" is the key's default value. REG_SZ data is wide text with its terminator.
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD bytes);
// ERROR_MORE_DATA (bytes set to the size needed) when the buffer is too small; data may be
// NULL to ask for the size.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* bytes);
// Subkey names in sorted order; ERROR_NO_MORE_ITEMS past the last. capacity in characters,
// set to the name's length on success.
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* capacity, DWORD* reserved, LPWSTR className,
                   DWORD* classCapacity, void* lastWriteTime);
LONG RegDeleteValueW(HKEY key, LPCWSTR name);
// Deletes subKey (or, with subKey NULL, everything below key) with all its subkeys.
LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey);
// Deletes a key that has no subkeys.
LONG RegDeleteKeyW(HKEY parent, LPCWSTR subKey);
