// An in-process server that answers the kit's renderer class with a filter lacking the kit's
// control interface, as a damaged or foreign installation would: the main dialog's start-up
// meets a renderer it can create but not drive.
#include "kit/PellixControl.h"
#include "platform/com/ServerExports.h"
#include "tests/support/CountedObject.h"
#include "tests/support/InprocServerRegistration.h"
#include "tests/support/filters/RecordingSink.h"

namespace {

class Factory final : public testsupport::CountedObject<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return testfilters::RecordingSink::Create()->QueryInterface(riid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

} // namespace

TW_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (clsid != CLSID_PellixRenderer)
        return CLASS_E_CLASSNOTAVAILABLE;
    return ComPtr<IClassFactory>::Adopt(new Factory)->QueryInterface(riid, ppv);
}

// A test may hold the renderer past the dialog: the library stays loaded under it.
TW_EXPORT HRESULT DllCanUnloadNow()
{
    return S_FALSE;
}

TW_EXPORT HRESULT DllRegisterServer()
{
    const CLSID* const classes[] = {&CLSID_PellixRenderer};
    return testsupport::RegisterInprocServer(reinterpret_cast<void*>(&DllRegisterServer), classes);
}
