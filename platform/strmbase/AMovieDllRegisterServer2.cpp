/*
 * Writes or removes the COM class registry entries of every g_Templates entry, and hands any
 * filter setup data to the filter mapper. Registering writes CLSID\{clsid} with the entry's name
 * as default value and an InprocServer32 subkey holding this library's path and ThreadingModel
 * "Both", stopping at the first failure, and then registers the filters. Unregistering asks the
 * mapper first and deletes the class keys only when that succeeded.
 */
#include "platform/strmbase/AMovieDllRegisterServer2.h"

#include "platform/com/ComApi.h"
#include "platform/com/NoThrow.h"
#include "platform/com/Registry.h"
#include "platform/com/Text.h"
#include "platform/strmbase/CFactoryTemplate.h"

#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace {

// The file of the library holding this code, absolute, so the registry entry stays valid
// whatever the loader's working folder was.
HRESULT OwnLibraryPath(std::wstring& path)
{
    Dl_info info {};
    // dladdr on this function's own address finds the shared object that contains it.
    if (!dladdr(reinterpret_cast<void*>(&AMovieDllRegisterServer2), &info) || !info.dli_fname
        || !*info.dli_fname)
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    std::error_code error;
    // A relative loader path is resolved against the current working directory.
    const std::filesystem::path absolute = std::filesystem::absolute(info.dli_fname, error);
    if (error)
        return HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME);
    path = platform::FromUtf8(absolute.lexically_normal().string());
    return S_OK;
}

std::wstring ClassKeyName(const CLSID& clsid)
{
    // 40 wide characters hold a braced GUID string (38 characters) plus its terminator.
    WCHAR text[40];
    StringFromGUID2(clsid, text, 40);
    return std::wstring(L"CLSID\\") + text;
}

LONG SetString(HKEY key, LPCWSTR name, const std::wstring& value)
{
    // The byte count includes the terminator: a 5-character value stores (5 + 1) * sizeof(WCHAR)
    // bytes.
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
        static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
}

LONG WriteClassKeys(const CFactoryTemplate& entry, const std::wstring& libraryPath)
{
    HKEY classKey = nullptr;
    LONG error = RegCreateKeyW(HKEY_CLASSES_ROOT, ClassKeyName(*entry.m_ClsID).c_str(), &classKey);
    if (error != ERROR_SUCCESS)
        return error;
    // A null class name is stored as an empty default value.
    error = SetString(classKey, nullptr, entry.m_Name ? entry.m_Name : L"");
    HKEY serverKey = nullptr;
    if (error == ERROR_SUCCESS)
        error = RegCreateKeyW(classKey, L"InprocServer32", &serverKey);
    if (error == ERROR_SUCCESS) {
        error = SetString(serverKey, nullptr, libraryPath);
        if (error == ERROR_SUCCESS)
            error = SetString(serverKey, L"ThreadingModel", L"Both");
        // The server key is closed only when it was opened; the class key is closed on every path
        // after its creation.
        RegCloseKey(serverKey);
    }
    RegCloseKey(classKey);
    return error;
}

// When no entry has setup data, this lets RegisterWithFilterMapper return S_OK without touching
// COM.
bool AnyFilterSetup()
{
    for (int i = 0; i < g_cTemplates; ++i)
        if (g_Templates[i].m_pAMovieSetup_Filter)
            return true;
    return false;
}

template <class Mapper> HRESULT RegisterFilters(Mapper* mapper, bool registering)
{
    for (int i = 0; i < g_cTemplates; ++i) {
        const AMOVIESETUP_FILTER* setup = g_Templates[i].m_pAMovieSetup_Filter;
        if (!setup)
            continue;
        const HRESULT hr = RegisterFilterSetup(mapper, *setup, registering);
        // The first failure stops the loop and leaves the later filters untouched.
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT RegisterWithFilterMapper(bool registering)
{
    if (!AnyFilterSetup())
        return S_OK;
    // Only a successful initialisation, S_FALSE included, is paired with CoUninitialize below.
    const HRESULT initialised = CoInitialize(nullptr);
    HRESULT hr;
    {
        ComPtr<IFilterMapper2> mapper2;
        hr = CoCreateInstance(CLSID_FilterMapper2, mapper2);
        if (SUCCEEDED(hr)) {
            hr = RegisterFilters(mapper2.Get(), registering);
        } else {
            ComPtr<IFilterMapper> mapper1;
            hr = CoCreateInstance(CLSID_FilterMapper, mapper1);
            if (SUCCEEDED(hr))
                hr = RegisterFilters(mapper1.Get(), registering);
        }
    }
    CoFreeUnusedLibraries();
    if (SUCCEEDED(initialised))
        CoUninitialize();
    return hr;
}

} // namespace

HRESULT AMovieDllRegisterServer2(BOOL registering)
{
    return platform::HresultOf([&]() -> HRESULT {
        std::wstring libraryPath;
        HRESULT hr = OwnLibraryPath(libraryPath);
        if (FAILED(hr))
            return hr;
        if (registering) {
            for (int i = 0; i < g_cTemplates; ++i) {
                const LONG error = WriteClassKeys(g_Templates[i], libraryPath);
                if (error != ERROR_SUCCESS)
                    return HRESULT_FROM_WIN32(error);
            }
        }
        hr = RegisterWithFilterMapper(registering != FALSE);
        // When unregistering, the class keys are removed only after the mapper succeeded.
        if (registering || FAILED(hr))
            return hr;
        for (int i = 0; i < g_cTemplates; ++i) {
            const LONG error
                = RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKeyName(*g_Templates[i].m_ClsID).c_str());
            // A key that is already gone counts as removed, so unregistering twice still succeeds.
            if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND)
                return HRESULT_FROM_WIN32(error);
        }
        return S_OK;
    });
}
