// A tiny in-process server for the runtime's tests: one class, a log of DllMain calls, and
// DllCanUnloadNow answering from its live objects and locks.
#include "tests/platform/com/TestServer.h"

#include "platform/com/ComApi.h"
#include "platform/com/Registry.h"
#include "platform/com/ServerExports.h"
#include "platform/com/StateDirectory.h"
#include "platform/com/Text.h"
#include "tests/support/CountedObject.h"

#include <atomic>
#include <dlfcn.h>
#include <fstream>
#include <string>

namespace {

// liveObjects counts every Counted instance, factories and TestObjects alike; locks is the net of
// LockServer calls. DllCanUnloadNow reports S_OK only when both are zero.
std::atomic<int> liveObjects {0};
std::atomic<int> locks {0};

// Counted among the server's live objects.
template <class Interface> class Counted : public testsupport::CountedObject<Interface> {
public:
    Counted() { ++liveObjects; }
    ~Counted() override { --liveObjects; }
};

class TestObject : public Counted<ITestObject> {
public:
    int Answer() override { return 42; }
};

class Factory : public Counted<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* object = new TestObject;
        // Releasing after QueryInterface leaves the object held only by what the query handed out,
        // so a failed query does not leave it counted in liveObjects.
        const HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override
    {
        // Each TRUE adds one and each FALSE takes one away, so lock and unlock calls must pair for
        // the server to become unloadable.
        locks += lock ? 1 : -1;
        return S_OK;
    }
};

std::wstring ClassKey()
{
    // A braced GUID string is 38 characters, plus the terminator.
    wchar_t guid[39];
    StringFromGUID2(CLSID_TestObject, guid, 39);
    return L"CLSID\\" + std::wstring(guid);
}

LONG SetText(HKEY key, LPCWSTR name, const std::wstring& text)
{
    // REG_SZ sizes are in bytes and include the terminating null.
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

} // namespace

TW_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    // The file is opened in append mode on every call, so attach and detach lines pile up across
    // loads of the library and can be read back in order.
    std::ofstream(platform::StateDirectory() / kTestServerLog, std::ios::app)
        << (reason == DLL_PROCESS_ATTACH ? "attach" : "detach") << '\n';
    return TRUE;
}

TW_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (clsid != CLSID_TestObject)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new Factory;
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

TW_EXPORT HRESULT DllCanUnloadNow()
{
    return liveObjects == 0 && locks == 0 ? S_OK : S_FALSE;
}

TW_EXPORT HRESULT DllRegisterServer()
{
    Dl_info info {};
    // dladdr gives the path of the library holding this function, which becomes the InprocServer32
    // default value.
    if (!dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) || !info.dli_fname)
        return E_FAIL;
    HKEY classKey;
    HKEY serverKey;
    if (RegCreateKeyW(HKEY_CLASSES_ROOT, ClassKey().c_str(), &classKey) != ERROR_SUCCESS)
        return E_FAIL;
    LONG status = SetText(classKey, nullptr, L"Tarnwick Test Object");
    if (status == ERROR_SUCCESS)
        status = RegCreateKeyW(classKey, L"InprocServer32", &serverKey);
    // classKey is closed on both paths; serverKey is used below only when it was created.
    RegCloseKey(classKey);
    if (status != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(status);
    status = SetText(serverKey, nullptr, platform::FromUtf8(info.dli_fname));
    if (status == ERROR_SUCCESS)
        status = SetText(serverKey, L"ThreadingModel", L"Both");
    RegCloseKey(serverKey);
    return HRESULT_FROM_WIN32(status);
}

TW_EXPORT HRESULT DllUnregisterServer()
{
    const LONG status = RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey().c_str());
    // A class key that is already gone counts as unregistered.
    return status == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(status);
}
