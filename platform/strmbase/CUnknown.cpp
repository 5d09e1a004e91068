/*
 * Keeps the reference counts and the live-object count for every CUnknown. The non-delegating
 * methods hold the object's own count, and a module-wide counter rises in each constructor and
 * falls in each destructor for the unload check.
 */
#include "platform/strmbase/CUnknown.h"

namespace {
std::atomic<LONG> g_objectsActive {0};
} // namespace

CUnknown::CUnknown(LPCWSTR, IUnknown* outer, HRESULT*)
    : m_inner(this)
    , m_owner(outer ? outer : &m_inner)
{
    g_objectsActive.fetch_add(1, std::memory_order_relaxed);
}

CUnknown::~CUnknown()
{
    // This release pairs with the acquire in ObjectsActive, so a reader that sees the lower count
    // also sees the destructor's earlier work.
    g_objectsActive.fetch_sub(1, std::memory_order_release);
}

HRESULT CUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown)
        return GetInterface(&m_inner, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CUnknown::NonDelegatingAddRef()
{
    return static_cast<ULONG>(m_cRef.fetch_add(1, std::memory_order_relaxed) + 1);
}

ULONG CUnknown::NonDelegatingRelease()
{
    const LONG remaining = m_cRef.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0) {
        // A destructor that hands out and drops a reference must not delete the object twice.
        m_cRef.store(1, std::memory_order_relaxed);
        delete this;
        return 0;
    }
    return static_cast<ULONG>(remaining);
}

LONG CUnknown::ObjectsActive()
{
    return g_objectsActive.load(std::memory_order_acquire);
}

HRESULT GetInterface(IUnknown* unknown, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = unknown;
    unknown->AddRef();
    return S_OK;
}
