/*
 * Finds the shared library that contains the given function through dladdr. Its path, as a wide
 * string, becomes the default value of each class's InprocServer32 key. The classes are registered
 * in order and the loop stops at the first failure, so classes already written stay registered.
 */
#pragma once
// For a test's in-process server: registers the library that holds a given function as the
// server of its classes (HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32).
#include "platform/com/ComApi.h"
#include "platform/com/Registry.h"
#include "platform/com/Text.h"

#include <dlfcn.h>

#include <span>
#include <string>

namespace testsupport {

inline HRESULT RegisterInprocServer(void* functionInLibrary, std::span<const CLSID* const> classes)
{
    Dl_info info {};
    // dladdr returns zero when the address lies in no loaded object, and a missing file name fails
    // too.
    if (!dladdr(functionInLibrary, &info) || !info.dli_fname)
        return E_FAIL;
    const std::wstring library = platform::FromUtf8(info.dli_fname);
    for (const CLSID* served : classes) {
        wchar_t guid[40];
        // 40 wide characters hold a braced GUID string of 38 characters plus its terminator.
        StringFromGUID2(*served, guid, 40);
        HKEY key = nullptr;
        if (RegCreateKeyW(HKEY_CLASSES_ROOT, (L"CLSID\\" + std::wstring(guid) + L"\\InprocServer32").c_str(), &key)
            != ERROR_SUCCESS)
            return E_FAIL;
        // A null value name sets the key's default value. The size is in bytes and includes the
        // terminator: a 10-character path gives (10 + 1) * sizeof(wchar_t) bytes.
        const LONG status = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(library.c_str()),
            static_cast<DWORD>((library.size() + 1) * sizeof(wchar_t)));
        // The key is closed before the status is checked, so a failed write still leaves no key
        // open.
        RegCloseKey(key);
        if (status != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(status);
    }
    return S_OK;
}

} // namespace testsupport
