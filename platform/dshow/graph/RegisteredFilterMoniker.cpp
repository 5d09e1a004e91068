#include "platform/dshow/graph/RegisteredFilterMoniker.h"

#include "platform/com/ComApi.h"
#include "platform/com/MapPropertyBag.h"

namespace platform {

namespace {

HRESULT WriteText(IPropertyBag& bag, LPCOLESTR name, const std::wstring& text)
{
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(text.c_str());
    if (!value.bstrVal)
        return E_OUTOFMEMORY;
    const HRESULT hr = bag.Write(name, &value);
    VariantClear(&value);
    return hr;
}

} // namespace

IMoniker* RegisteredFilterMoniker::Create(RegisteredFilter filter)
{
    return new RegisteredFilterMoniker(std::move(filter));
}

HRESULT RegisteredFilterMoniker::BindToObject(IBindCtx*, IMoniker*, REFIID riid, void** ppv)
{
    return CoCreateInstance(m_filter.clsid, nullptr, CLSCTX_INPROC_SERVER, riid, ppv);
}

HRESULT RegisteredFilterMoniker::BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IPropertyBag)
        return E_NOINTERFACE;
    ComPtr<IPropertyBag> bag = ComPtr<IPropertyBag>::Adopt(new MapPropertyBag);
    HRESULT hr = WriteText(*bag.Get(), L"FriendlyName", m_filter.friendlyName);
    if (SUCCEEDED(hr))
        hr = WriteText(*bag.Get(), L"CLSID", FilterRegistry::GuidText(m_filter.clsid));
    if (SUCCEEDED(hr))
        *ppv = bag.Detach();
    return hr;
}

} // namespace platform
