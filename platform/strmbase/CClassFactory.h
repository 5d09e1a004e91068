#pragma once
// The class factory a server hands out for each row of its class table. [any thread]
#include "platform/com/ComApi.h"
#include "platform/strmbase/CFactoryTemplate.h"

class CClassFactory : public CUnknown, public IClassFactory {
public:
    explicit CClassFactory(const CFactoryTemplate* classTemplate);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // Aggregation only with a request for IUnknown (else E_NOINTERFACE). A creation that
    // reports a failure deletes the new object and gives that failure.
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    // Counts server locks; DllCanUnloadNow reads them.
    HRESULT LockServer(BOOL lock) override;

    static LONG ServerLocks();

private:
    const CFactoryTemplate* m_template;
};
