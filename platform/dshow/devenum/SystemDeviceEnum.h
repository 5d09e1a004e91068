#pragma once
// The system device enumerator: a category's devices as monikers. The video input category
// holds the machine's V4L2 webcams (less the nodes recorded as hidden, HiddenVideoNodes.h), then the software devices registered in it through the
// filter mapper (the virtual-camera kit's device, test cameras); any other category holds
// its registered devices alone. [UI thread, or any thread: it keeps no state]
#include "platform/dshow/Capture.h"
#include "platform/strmbase/CUnknown.h"

namespace platform {

class SystemDeviceEnum final : public CUnknown, public ICreateDevEnum {
public:
    explicit SystemDeviceEnum(IUnknown* outer);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // S_FALSE and *result NULL when the category has no device; flags are not used.
    HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** result, DWORD flags) override;
};

} // namespace platform
