/*
 * A moniker for one registry entry. Create makes it, and NonDelegatingQueryInterface adds IMoniker
 * to what CUnknown answers. BindToObject creates the entry's class in-process, and BindToStorage
 * builds a property bag of text from the stored friendly name and CLSID.
 */
#include "platform/dshow/graph/RegisteredFilterMoniker.h"

#include "platform/com/ComApi.h"
#include "platform/dshow/graph/TextPropertyBag.h"

namespace platform {

RegisteredFilterMoniker::RegisteredFilterMoniker(RegisteredFilter filter)
    : CUnknown(L"Registered filter moniker", nullptr)
    , m_filter(std::move(filter))
{
}

IMoniker* RegisteredFilterMoniker::Create(RegisteredFilter filter)
{
    IMoniker* moniker = new RegisteredFilterMoniker(std::move(filter));
    // This AddRef gives the caller the one reference Create promises.
    moniker->AddRef();
    return moniker;
}

HRESULT RegisteredFilterMoniker::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IMoniker)
        return GetInterface(static_cast<IMoniker*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT RegisteredFilterMoniker::BindToObject(IBindCtx*, IMoniker*, REFIID riid, void** ppv)
{
    // The bind context and the left moniker are ignored. riid goes straight to CoCreateInstance,
    // so any interface the class supports can be asked for.
    return CoCreateInstance(m_filter.clsid, nullptr, CLSCTX_INPROC_SERVER, riid, ppv);
}

HRESULT RegisteredFilterMoniker::BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // *ppv was already cleared, so it stays null on this refusal and on a failed bag.
    if (riid != IID_IPropertyBag)
        return E_NOINTERFACE;
    // A new bag is built on each call. The CLSID is written in GuidText form.
    return CreateTextPropertyBag(
        {{L"FriendlyName", m_filter.friendlyName}, {L"CLSID", FilterRegistry::GuidText(m_filter.clsid)}},
        reinterpret_cast<IPropertyBag**>(ppv));
}

} // namespace platform
