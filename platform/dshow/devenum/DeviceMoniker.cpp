/*
 * Builds monikers that pair a class ID with a property bag, and binds them. BindToObject creates
 * the class in-process and, when the object takes IPersistPropertyBag, loads it from the bag
 * before answering riid. BindToStorage hands out the bag itself. ForV4l2Device fills a text bag
 * from a V4L2 device's path and card name, then goes through Create.
 */
#include "platform/dshow/devenum/DeviceMoniker.h"

#include "platform/capture/CaptureClasses.h"
#include "platform/com/ComApi.h"
#include "platform/com/Text.h"
#include "platform/dshow/graph/TextPropertyBag.h"

namespace platform {

DeviceMoniker::DeviceMoniker(REFCLSID clsid, ComPtr<IPropertyBag> bag)
    : CUnknown(L"Device moniker", nullptr)
    , m_clsid(clsid)
    , m_bag(std::move(bag))
{
}

IMoniker* DeviceMoniker::Create(REFCLSID clsid, ComPtr<IPropertyBag> bag)
{
    IMoniker* moniker = new DeviceMoniker(clsid, std::move(bag));
    // The AddRef gives the caller the one reference it owns and must release.
    moniker->AddRef();
    return moniker;
}

IMoniker* DeviceMoniker::ForV4l2Device(const V4l2DeviceInfo& device)
{
    ComPtr<IPropertyBag> bag;
    // When the bag cannot be made, the result is null; the device enumerator treats a null moniker
    // as out of memory.
    if (FAILED(CreateTextPropertyBag(
            {{kDevicePathProperty, FromUtf8(device.path)}, {L"FriendlyName", FromUtf8(device.card)}},
            bag.Receive())))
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
    // IID_IUnknown comes first so the bag can be loaded before riid is asked for; a creation
    // failure is returned as it is.
    HRESULT hr = CoCreateInstance(m_clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.ReceiveVoid());
    if (FAILED(hr))
        return hr;
    // A device that cannot take up its identity is no usable device.
    if (ComPtr<IPersistPropertyBag> persist = object.As<IPersistPropertyBag>()) {
        // An object without IPersistPropertyBag is handed out as created, with no load.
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
    // The caller gets its own reference to the shared bag, so every binding of this moniker sees
    // the same values.
    return m_bag->QueryInterface(riid, ppv);
}

} // namespace platform
