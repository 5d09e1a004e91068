#pragma once
// Names one registered filter: binds to a new instance of its class, and to a property bag
// with its "FriendlyName" and "CLSID" (braced text).
#include "platform/com/Moniker.h"
#include "platform/dshow/graph/FilterRegistry.h"
#include "platform/strmbase/CUnknown.h"

namespace platform {

class RegisteredFilterMoniker final : public CUnknown, public IMoniker {
public:
    // A new moniker (one reference, for the caller).
    static IMoniker* Create(RegisteredFilter filter);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // Any thread: CoCreateInstance of the class, in-process.
    HRESULT BindToObject(IBindCtx* context, IMoniker* left, REFIID riid, void** ppv) override;
    // Any thread: IPropertyBag only (else E_NOINTERFACE); a fresh bag each time.
    HRESULT BindToStorage(IBindCtx* context, IMoniker* left, REFIID riid, void** ppv) override;

private:
    explicit RegisteredFilterMoniker(RegisteredFilter filter);

    const RegisteredFilter m_filter;
};

} // namespace platform
