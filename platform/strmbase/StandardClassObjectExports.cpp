// The three entry points by which COM loads a server built on the base classes and takes its
// class objects, forwarding to them. A server that registers more than its class table defines
// its own DllRegisterServer and DllUnregisterServer beside these.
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
