/*
 * Serves object creation for one row of the class table. CreateInstance checks the aggregation
 * rule, asks the row's creation function for the object and then queries it for the requested
 * interface. LockServer and ServerLocks share one process-wide count across every factory.
 */
#include "platform/strmbase/CClassFactory.h"

#include "platform/com/NoThrow.h"

#include <atomic>

namespace {
// Shared by every CClassFactory, and atomic because LockServer may be called from any thread.
std::atomic<LONG> g_serverLocks {0};
} // namespace

CClassFactory::CClassFactory(const CFactoryTemplate* classTemplate)
    : CUnknown(L"Class factory", nullptr)
    , m_template(classTemplate)
{
}

HRESULT CClassFactory::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IClassFactory)
        return GetInterface(static_cast<IClassFactory*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv)
{
    return platform::HresultOf([&]() -> HRESULT {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // An aggregated object can only hand its outer object the non-delegating IUnknown.
        if (outer && riid != IID_IUnknown)
            return E_NOINTERFACE;
        HRESULT hr = S_OK;
        CUnknown* object = m_template->CreateInstance(outer, &hr);
        if (!object)
            return FAILED(hr) ? hr : E_OUTOFMEMORY;
        if (FAILED(hr)) {
            delete object;
            return hr;
        }
        // The reference held across the query keeps a failed query from leaving the object behind.
        object->NonDelegatingAddRef();
        hr = object->NonDelegatingQueryInterface(riid, ppv);
        object->NonDelegatingRelease();
        return hr;
    });
}

HRESULT CClassFactory::LockServer(BOOL lock)
{
    if (lock)
        g_serverLocks.fetch_add(1);
    else
        g_serverLocks.fetch_sub(1);
    return S_OK;
}

LONG CClassFactory::ServerLocks()
{
    return g_serverLocks.load();
}
