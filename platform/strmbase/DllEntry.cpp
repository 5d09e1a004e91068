/*
 * Serves the module's class table. On load and unload it runs each template's initialisation
 * function, and on request it wraps a matching template in a CClassFactory. It also reports
 * whether live objects or server locks still hold the module.
 */
#include "platform/strmbase/DllEntry.h"

#include "platform/com/NoThrow.h"
#include "platform/strmbase/CClassFactory.h"

#include <new>

HINSTANCE g_hInst = nullptr;

BOOL DllEntryPoint(HINSTANCE instance, DWORD reason, LPVOID)
{
    // Thread attach and detach need nothing, so they succeed without touching the templates.
    if (reason != DLL_PROCESS_ATTACH && reason != DLL_PROCESS_DETACH)
        return TRUE;
    const BOOL loading = reason == DLL_PROCESS_ATTACH ? TRUE : FALSE;
    if (loading)
        g_hInst = instance;
    // An initialisation that throws refuses the load.
    const HRESULT hr = platform::HresultOf([&] {
        for (int i = 0; i < g_cTemplates; ++i)
            if (g_Templates[i].m_lpfnInit)
                g_Templates[i].m_lpfnInit(loading, g_Templates[i].m_ClsID);
        return S_OK;
    });
    return SUCCEEDED(hr) ? TRUE : FALSE;
}

HRESULT AMovieDllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    return platform::HresultOf([&]() -> HRESULT {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        for (int i = 0; i < g_cTemplates; ++i) {
            if (!g_Templates[i].IsClassID(clsid))
                continue;
            auto* factory = new (std::nothrow) CClassFactory(&g_Templates[i]);
            if (!factory)
                return E_OUTOFMEMORY;
            // The temporary reference keeps the factory alive through the query. With a count
            // starting at 0 it goes to 1, then to 2 after a successful query, then back to 1 held
            // by the caller; after a failed query the release brings it to 0 and frees the
            // factory.
            factory->NonDelegatingAddRef();
            const HRESULT hr = factory->NonDelegatingQueryInterface(riid, ppv);
            factory->NonDelegatingRelease();
            return hr;
        }
        return CLASS_E_CLASSNOTAVAILABLE;
    });
}

HRESULT AMovieDllCanUnloadNow()
{
    return CUnknown::ObjectsActive() > 0 || CClassFactory::ServerLocks() > 0 ? S_FALSE : S_OK;
}
