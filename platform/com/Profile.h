#pragma once
// The Windows profile (WIN.INI): "win.ini" in the platform state directory, sections in
// brackets, key=value lines.
#include "platform/com/ComTypes.h"

// Copies the value (or the default) into buffer, truncated to capacity - 1 characters and
// terminated; gives the characters copied.
DWORD GetProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD capacity);
