#include "platform/dshow/devenum/DeviceMoniker.h"

#include "platform/capture/CaptureClasses.h"
#include "platform/com/ComApi.h"
#include "platform/com/MapPropertyBag.h"
#include "platform/com/Text.h"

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

DeviceMoniker::DeviceMoniker(REFCLSID clsid, ComPtr<IPropertyBag> bag)
    : CUnknown(L"Device moniker", nullptr)
    , m_clsid(clsid)
    , m_bag(std::move(bag))
{
}

IMoniker* DeviceMoniker::Create(REFCLSID clsid, ComPtr<IPropertyBag> bag)
{
    IMoniker* moniker = new DeviceMoniker(clsid, std::move(bag));
    moniker->AddRef();
    return moniker;
}

IMoniker* DeviceMoniker::ForV4l2Device(const V4l2DeviceInfo& device)
{
    ComPtr<IPropertyBag> bag = ComPtr<IPropertyBag>::Adopt(new MapPropertyBag);
    if (FAILED(WriteText(*bag.Get(), kDevicePathProperty, FromUtf8(device.path)))
        || FAILED(WriteText(*bag.Get(), L"FriendlyName", FromUtf8(device.card))))
        return nullptr;
    return Create(CLSID_V4l2CaptureSource, std::move(bag));
}

HRESULT DeviceMoniker::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IMoniker)
        return GetInterface(static_cast<IMoniker*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT DeviceMoniker::BindToObject(IBindCtx*, IMoniker*, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    ComPtr<IUnknown> object;
    HRESULT hr = CoCreateInstance(m_clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.ReceiveVoid());
    if (FAILED(hr))
        return hr;
    // A device that cannot take up its identity is no usable device.
    if (ComPtr<IPersistPropertyBag> persist = object.As<IPersistPropertyBag>()) {
        hr = persist->Load(m_bag.Get(), nullptr);
        if (FAILED(hr))
            return hr;
    }
    return object->QueryInterface(riid, ppv);
}

HRESULT DeviceMoniker::BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IPropertyBag)
        return E_NOINTERFACE;
    return m_bag->QueryInterface(riid, ppv);
}

} // namespace platform
