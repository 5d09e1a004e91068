// The five entry points of a server built on the base classes, forwarding to them; the server
// itself defines only its class table (g_Templates, g_cTemplates).
#include "platform/strmbase/AMovieDllRegisterServer2.h"
#include "platform/strmbase/DllEntry.h"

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
