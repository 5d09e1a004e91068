// The device enumerator server's class table and exported entry points.
#include "platform/dshow/devenum/SystemDeviceEnum.h"
#include "platform/strmbase/AMovieDllRegisterServer2.h"
#include "platform/strmbase/DllEntry.h"

#include <iterator>
#include <new>

namespace {

CUnknown* CreateSystemDeviceEnum(IUnknown* outer, HRESULT* hr)
{
    auto* enumerator = new (std::nothrow) platform::SystemDeviceEnum(outer);
    if (!enumerator)
        *hr = E_OUTOFMEMORY;
    return enumerator;
}

} // namespace

CFactoryTemplate g_Templates[] = {
    {L"System Device Enum", &CLSID_SystemDeviceEnum, CreateSystemDeviceEnum, nullptr, nullptr},
};
int g_cTemplates = std::size(g_Templates);

TW_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    return DllEntryPoint(module, reason, reserved);
}

TW_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    return AMovieDllGetClassObject(clsid, riid, ppv);
}

TW_EXPORT HRESULT DllCanUnloadNow()
{
    return AMovieDllCanUnloadNow();
}

TW_EXPORT HRESULT DllRegisterServer()
{
    return AMovieDllRegisterServer2(TRUE);
}

TW_EXPORT HRESULT DllUnregisterServer()
{
    return AMovieDllRegisterServer2(FALSE);
}
