// Object creation through in-process servers found in the registry.
#include "platform/com/ComApi.h"
#include "platform/com/NoThrow.h"
#include "platform/com/Registry.h"
#include "platform/com/ServerLibraries.h"
#include "platform/com/Text.h"

#include <algorithm>
#include <vector>

namespace {

// The library path under HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, as UTF-8.
HRESULT FindServer(REFCLSID clsid, std::string& path)
{
    wchar_t guid[39];
    // 39 characters hold the braced form and its terminator.
    StringFromGUID2(clsid, guid, 39);
    const std::wstring subKey = L"CLSID\\" + std::wstring(guid) + L"\\InprocServer32";
    HKEY key;
    LONG status = RegOpenKeyExW(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_READ, &key);
    // A missing key means the class is unregistered; any other open failure is a registry read
    // error.
    if (status == ERROR_FILE_NOT_FOUND)
        return REGDB_E_CLASSNOTREG;
    if (status != ERROR_SUCCESS)
        return REGDB_E_READREGDB;
    DWORD type = REG_NONE;
    DWORD bytes = 0;
    std::vector<BYTE> data;
    // The first query asks only for the size, and the second reads into a buffer of exactly that
    // size.
    status = RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &bytes);
    if (status == ERROR_SUCCESS) {
        data.resize(bytes);
        status = RegQueryValueExW(key, nullptr, nullptr, &type, data.data(), &bytes);
    }
    RegCloseKey(key);
    // A missing default value, or one that is not REG_SZ, counts as an unregistered class rather
    // than a read error.
    if (status == ERROR_FILE_NOT_FOUND || (status == ERROR_SUCCESS && type != REG_SZ))
        return REGDB_E_CLASSNOTREG;
    if (status != ERROR_SUCCESS)
        return REGDB_E_READREGDB;
    // The bytes are reinterpreted as wide characters and cut at the first NUL. E.g. "lib.so" with
    // its terminator is 7 characters, or 28 bytes with 4-byte wchar_t, and ends as 6.
    std::wstring text(bytes / sizeof(wchar_t), L'\0');
    std::copy_n(data.begin(), text.size() * sizeof(wchar_t), reinterpret_cast<BYTE*>(text.data()));
    text.resize(std::wstring_view(text.c_str()).size());
    // An empty path names no library, so the class is treated as unregistered.
    if (text.empty())
        return REGDB_E_CLASSNOTREG;
    path = platform::ToUtf8(text);
    return S_OK;
}

} // namespace

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** ppv)
{
    return platform::HresultOf([&]() -> HRESULT {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // Only in-process servers exist here.
        if (!(context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)))
            return REGDB_E_CLASSNOTREG;
        std::string path;
        if (const HRESULT hr = FindServer(clsid, path); FAILED(hr))
            return hr;
        // The class object is requested through server only after Use has succeeded for this path.
        platform::ServerUse server;
        if (const HRESULT hr = platform::ServerLibraries::Use(path, server); FAILED(hr))
            return hr;
        return server.GetClassObject(clsid, riid, ppv);
    });
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv)
{
    return platform::HresultOf([&]() -> HRESULT {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // The caller's context is passed through, so one without in-process flags fails with
        // REGDB_E_CLASSNOTREG before any library is loaded.
        ComPtr<IClassFactory> factory;
        if (const HRESULT hr
            = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.ReceiveVoid());
            FAILED(hr))
            return hr;
        // A factory lookup that reports success yet returns nothing is treated as E_UNEXPECTED
        // rather than dereferenced.
        if (!factory)
            return E_UNEXPECTED;
        const HRESULT hr = factory->CreateInstance(outer, riid, ppv);
        // The output is cleared on failure whatever the factory left in it, so callers never see a
        // partial result.
        if (FAILED(hr))
            *ppv = nullptr;
        return hr;
    });
}

void CoFreeUnusedLibraries()
{
    platform::ServerLibraries::FreeUnused();
}
