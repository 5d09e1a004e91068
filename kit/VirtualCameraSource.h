#pragma once
// The source behind each of the kit's devices ("Virtual Camera"): one output pin "Capture"
// offering bottom-up RGB24 at the size the renderer offers (640 x 480 before it offers one),
// streaming each of the device's frames as soon as it is published, no faster than the offered
// frame rate, and repeating the last one at that rate once none comes. It answers the kit's property set, so the application lists it apart
// from the webcams.
#include "platform/com/PropertyBag.h"
#include "platform/dshow/Capture.h"
#include "platform/strmbase/CSource.h"

#include <string>

namespace kit {

// The "Capture" pin's streaming thread, named so profiles and benchmarks can tell it apart.
inline constexpr const char* kVirtualCameraThreadName = "tw-virtual-cam";

class VirtualCameraStream;

class VirtualCameraSource final : public CSource, public IKsPropertySet, public IPersistPropertyBag {
public:
    static CUnknown* CreateInstance(IUnknown* outer, HRESULT* hr);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // PROPSETID_PellixCamera, property 0: S_OK with KSPROPERTY_SUPPORT_SET; nothing else is
    // supported. Set of that property takes nothing and succeeds. [any thread]
    HRESULT Set(REFGUID set, DWORD id, void* instance, DWORD instanceBytes, void* data, DWORD dataBytes) override;
    HRESULT Get(REFGUID set, DWORD id, void* instance, DWORD instanceBytes, void* data, DWORD dataBytes,
        DWORD* returned) override;
    HRESULT QuerySupported(REFGUID set, DWORD id, DWORD* support) override;

    // The device's name from the moniker's bag ("FriendlyName"). [control thread]
    HRESULT InitNew() override { return S_OK; }
    HRESULT Load(IPropertyBag* bag, IErrorLog* errorLog) override;
    HRESULT Save(IPropertyBag*, BOOL, BOOL) override { return E_NOTIMPL; }

    // The device whose channel the source reads. [any thread once loaded]
    const std::wstring& Device() const { return m_device; }

private:
    VirtualCameraSource(IUnknown* outer, HRESULT* hr);

    std::wstring m_device;
};

} // namespace kit
