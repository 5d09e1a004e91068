// The graph server's exported entry points: class objects for the filter graph manager and
// the filter mapper, and the registration of both classes.
#include "platform/com/ComApi.h"
#include "platform/com/Registry.h"
#include "platform/com/ServerExports.h"
#include "platform/com/Text.h"
#include "platform/dshow/graph/ClassFactory.h"
#include "platform/dshow/graph/FilterGraph.h"
#include "platform/dshow/graph/FilterMapper.h"
#include "platform/dshow/graph/FilterRegistry.h"

#include <dlfcn.h>
#include <filesystem>

namespace {

struct ServedClass {
    const CLSID& clsid;
    const wchar_t* name;
    graphserver::CreateFunction create;
};

const ServedClass kClasses[] = {
    {CLSID_FilterGraph, L"Filter Graph", &graphserver::FilterGraph::Create},
    {CLSID_FilterMapper2, L"Filter Mapper2", &graphserver::FilterMapper::Create},
};

LONG SetText(HKEY key, LPCWSTR name, const std::wstring& text)
{
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

LONG WriteClassKeys(const ServedClass& served, const std::wstring& library)
{
    const std::wstring path = L"CLSID\\" + platform::FilterRegistry::GuidText(served.clsid);
    HKEY classKey = nullptr;
    LONG result = RegCreateKeyW(HKEY_CLASSES_ROOT, path.c_str(), &classKey);
    if (result != ERROR_SUCCESS)
        return result;
    result = SetText(classKey, nullptr, served.name);
    HKEY serverKey = nullptr;
    if (result == ERROR_SUCCESS)
        result = RegCreateKeyW(classKey, L"InprocServer32", &serverKey);
    if (result == ERROR_SUCCESS) {
        result = SetText(serverKey, nullptr, library);
        if (result == ERROR_SUCCESS)
            result = SetText(serverKey, L"ThreadingModel", L"Both");
        RegCloseKey(serverKey);
    }
    RegCloseKey(classKey);
    return result;
}

// The absolute path of this library, as the runtime will load it again.
bool LibraryPath(std::wstring& path)
{
    Dl_info info {};
    if (!dladdr(reinterpret_cast<void*>(&WriteClassKeys), &info) || !info.dli_fname)
        return false;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(info.dli_fname, error);
    if (error)
        return false;
    path = platform::FromUtf8(absolute.lexically_normal().string());
    return true;
}

} // namespace

TW_EXPORT BOOL DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}

TW_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    for (const ServedClass& served : kClasses) {
        if (served.clsid == clsid) {
            ComPtr<IClassFactory> factory
                = ComPtr<IClassFactory>::Adopt(new graphserver::ClassFactory(served.create));
            return factory->QueryInterface(riid, ppv);
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

TW_EXPORT HRESULT DllCanUnloadNow()
{
    return graphserver::ServerObject::InUse() ? S_FALSE : S_OK;
}

TW_EXPORT HRESULT DllRegisterServer()
{
    std::wstring library;
    if (!LibraryPath(library))
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    for (const ServedClass& served : kClasses) {
        const LONG result = WriteClassKeys(served, library);
        if (result != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(result);
    }
    return S_OK;
}

TW_EXPORT HRESULT DllUnregisterServer()
{
    for (const ServedClass& served : kClasses) {
        const std::wstring path = L"CLSID\\" + platform::FilterRegistry::GuidText(served.clsid);
        const LONG result = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
        if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND)
            return HRESULT_FROM_WIN32(result);
    }
    return S_OK;
}
