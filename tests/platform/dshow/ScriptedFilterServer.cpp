// An in-process server of scripted filters, registered with COM by its DllRegisterServer; the
// tests register its classes with the filter mapper at the merits they need.
#include "tests/platform/dshow/ScriptedFilterServer.h"

#include "platform/com/ComApi.h"
#include "platform/com/ServerExports.h"
#include "platform/dshow/MediaTypes.h"
#include "tests/platform/dshow/ScriptedFilter.h"
#include "tests/support/CountedObject.h"
#include "tests/support/InprocServerRegistration.h"

namespace {

ComPtr<ScriptedFilter> Make(REFCLSID clsid)
{
    if (clsid == CLSID_TestRenderer)
        return ScriptedFilter::Create("Renderer", {{L"In", PINDIR_INPUT, {MEDIASUBTYPE_RGB24}}});
    return ScriptedFilter::Create(clsid == CLSID_TestTrap ? "Trap" : "Converter",
        {{L"In", PINDIR_INPUT, {MEDIASUBTYPE_RGB32}}, {L"Out", PINDIR_OUTPUT, {MEDIASUBTYPE_RGB24}}});
}

class Factory final : public testsupport::CountedObject<IClassFactory> {
public:
    explicit Factory(REFCLSID clsid)
        : m_clsid(clsid)
    {
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return Make(m_clsid)->QueryInterface(riid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    CLSID m_clsid;
};

const CLSID* const kClasses[] = {&CLSID_TestConverter, &CLSID_TestTrap, &CLSID_TestRenderer};

} // namespace

TW_EXPORT BOOL DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}

TW_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    for (const CLSID* served : kClasses) {
        if (*served == clsid) {
            ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::Adopt(new Factory(clsid));
            return factory->QueryInterface(riid, ppv);
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// Filters made here stay alive in the graph: the library is never unloaded under them.
TW_EXPORT HRESULT DllCanUnloadNow()
{
    return S_FALSE;
}

TW_EXPORT HRESULT DllRegisterServer()
{
    return testsupport::RegisterInprocServer(reinterpret_cast<void*>(&DllRegisterServer), kClasses);
}

TW_EXPORT HRESULT DllUnregisterServer()
{
    return S_OK;
}
