#pragma once
// Names one video input device: its class and the property bag that tells a new instance
// which device it is. Binding creates the class in-process and, when the object takes
// IPersistPropertyBag, loads it from the bag; the bag is also the device's storage, with its
// "FriendlyName".
#include "platform/capture/V4l2DeviceFile.h"
#include "platform/com/Moniker.h"
#include "platform/com/PropertyBag.h"
#include "platform/strmbase/CUnknown.h"

namespace platform {

class DeviceMoniker final : public CUnknown, public IMoniker {
public:
    // A new moniker (one reference, for the caller).
    static IMoniker* Create(REFCLSID clsid, ComPtr<IPropertyBag> bag);
    // A V4L2 webcam: the webcam source class with "DevicePath" and the card as "FriendlyName".
    static IMoniker* ForV4l2Device(const V4l2DeviceInfo& device);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // [any thread] The object's creation or load failure, or E_NOINTERFACE for riid.
    HRESULT BindToObject(IBindCtx* context, IMoniker* left, REFIID riid, void** ppv) override;
    // [any thread] IPropertyBag only (else E_NOINTERFACE).
    HRESULT BindToStorage(IBindCtx* context, IMoniker* left, REFIID riid, void** ppv) override;

private:
    DeviceMoniker(REFCLSID clsid, ComPtr<IPropertyBag> bag);

    const CLSID m_clsid;
    const ComPtr<IPropertyBag> m_bag;
};

} // namespace platform
