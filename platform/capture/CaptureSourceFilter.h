#pragma once
// What every capture source shows the graph: one "Capture" pin, the camera properties
// through IAMCameraControl and IAMVideoProcAmp, IKsPropertySet, and IPersistPropertyBag, by
// which a device moniker tells a new instance which device it is. The device itself (a V4L2
// webcam, the test camera) is supplied by the derived class.
#include "platform/capture/CameraControls.h"
#include "platform/capture/CapturePin.h"
#include "platform/com/PropertyBag.h"

#include <memory>
#include <string>

namespace platform {

class CaptureSourceFilter : public CBaseFilter,
                            public IAMCameraControl,
                            public IKsPropertySet,
                            public IPersistPropertyBag,
                            protected CaptureProducer {
public:
    ~CaptureSourceFilter() override;

    DECLARE_IUNKNOWN
    // [any thread]
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override;
    CapturePin& Pin() { return *m_pin; }

    // IAMCameraControl (zoom, exposure, focus) here, and IAMVideoProcAmp (brightness,
    // contrast, saturation, sharpness, gamma, white balance, backlight compensation, gain)
    // through a forwarder, as both interfaces have the same methods; other
    // properties, and those the device lacks, give E_PROP_ID_UNSUPPORTED. Set checks the
    // flags against the capabilities and a manual value against the range (E_INVALIDARG).
    // [control thread]
    HRESULT GetRange(LONG property, LONG* minimum, LONG* maximum, LONG* step, LONG* defaultValue,
        LONG* capsFlags) override;
    HRESULT Set(LONG property, LONG value, LONG flags) override;
    HRESULT Get(LONG property, LONG* value, LONG* flags) override;

    // IKsPropertySet: the sets QuerySupportedSet answers; no property can be read or
    // written through it. [control thread]
    HRESULT Set(
        REFGUID set, DWORD id, void* instance, DWORD instanceBytes, void* data, DWORD dataBytes) override;
    HRESULT Get(REFGUID set, DWORD id, void* instance, DWORD instanceBytes, void* data, DWORD dataBytes,
        DWORD* returned) override;
    HRESULT QuerySupported(REFGUID set, DWORD id, DWORD* support) override;

    // IPersistPropertyBag: Load once, before the filter joins a graph. [control thread]
    HRESULT InitNew() override { return E_NOTIMPL; }
    HRESULT Load(IPropertyBag* bag, IErrorLog* errorLog) override;
    HRESULT Save(IPropertyBag*, BOOL, BOOL) override { return E_NOTIMPL; }

protected:
    CaptureSourceFilter(LPCWSTR name, IUnknown* outer, REFCLSID clsid, HRESULT* hr);

    // Opens the device the bag names and gives the pin its formats. [control thread]
    virtual HRESULT LoadDevice(IPropertyBag* bag) = 0;
    // The device's side of the camera properties. [control thread]
    virtual HRESULT GetPropertyRange(CameraProperty property, PropertyRange& range) = 0;
    virtual HRESULT GetProperty(CameraProperty property, LONG& value, LONG& flags) = 0;
    // flags is kPropertyFlagAuto or kPropertyFlagManual, checked against the range.
    virtual HRESULT SetProperty(CameraProperty property, LONG value, LONG flags) = 0;
    // S_OK with the support flags for a property set the device answers; by default none,
    // as a webcam answers none of the sets asked of it here. [control thread]
    virtual HRESULT QuerySupportedSet(REFGUID set, DWORD id, DWORD* support);

    // Reports a stream that ended by itself: EC_ERRORABORT with hr, EC_DEVICE_LOST as well
    // when the device is gone, and end of stream downstream. [producer thread]
    void ReportStreamError(HRESULT hr, bool deviceLost);

    // A text value of the bag. [control thread]
    static HRESULT ReadText(IPropertyBag* bag, LPCOLESTR name, std::wstring& text);

    CCritSec m_filterLock;

private:
    // The property an IAMCameraControl or IAMVideoProcAmp identifier names.
    bool Lookup(bool cameraControl, LONG id, CameraProperty& property) const;
    HRESULT RangeOf(bool cameraControl, LONG id, LONG* minimum, LONG* maximum, LONG* step, LONG* defaultValue,
        LONG* capsFlags);
    HRESULT SetOf(bool cameraControl, LONG id, LONG value, LONG flags);
    HRESULT GetOf(bool cameraControl, LONG id, LONG* value, LONG* flags);

    // The two property interfaces share GetRange, Set and Get: each is answered through a
    // small forwarder that knows which table applies.
    struct ProcAmp;
    std::unique_ptr<ProcAmp> m_procAmp;
    std::unique_ptr<CapturePin> m_pin;
    bool m_loaded = false;
};

// The HRESULT the graph sees for a device failure; a device another program holds is
// HRESULT_FROM_WIN32(ERROR_BUSY).
HRESULT CaptureErrorResult(CaptureError error);

} // namespace platform
