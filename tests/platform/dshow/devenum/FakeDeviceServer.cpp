// The fake device's server; it serves the fake under the webcam source's class too, so a
// V4L2 device moniker can be bound without a webcam.
#include "kit/PellixControl.h"
#include "platform/capture/CaptureClasses.h"
#include "platform/com/ComApi.h"
#include "platform/com/PropertyBag.h"
#include "platform/dshow/Capture.h"
#include "platform/strmbase/CBaseFilter.h"
#include "platform/strmbase/CFactoryTemplate.h"
#include "tests/platform/dshow/devenum/FakeDeviceClasses.h"

#include <iterator>
#include <map>
#include <string>

namespace {

// Fake device filter with no pins. It keeps the string values Load read, answers QuerySupported
// from the "KsAnswer" value and writes every kept value back on Save.
class FakeDevice final : public CBaseFilter, public IKsPropertySet, public IPersistPropertyBag {
public:
    explicit FakeDevice(IUnknown* outer)
        : CBaseFilter(L"Fake device", outer, &m_lock, CLSID_FakeDevice)
    {
    }

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        // IKsPropertySet is offered only after Load has stored a KsAnswer value. Before Load, or
        // when the bag has no such value, the query falls through to the base class.
        if (ppv && riid == IID_IKsPropertySet && m_values.count(kKsAnswerProperty))
            return GetInterface(static_cast<IKsPropertySet*>(this), ppv);
        if (ppv && riid == IID_IPersistPropertyBag)
            return GetInterface(static_cast<IPersistPropertyBag*>(this), ppv);
        return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
    }
    int GetPinCount() override { return 0; }
    CBasePin* GetPin(int) override { return nullptr; }

    HRESULT Set(REFGUID, DWORD, void*, DWORD, void*, DWORD) override { return E_NOTIMPL; }
    HRESULT Get(REFGUID, DWORD, void*, DWORD, void*, DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT QuerySupported(REFGUID set, DWORD id, DWORD* support) override
    {
        if (set != PROPSETID_PellixCamera || id != 0)
            return E_NOTIMPL;
        // The entry always exists here, because an IKsPropertySet pointer is only handed out once
        // the value is present, and values are never erased.
        const std::wstring& answer = m_values[kKsAnswerProperty];
        *support
            = answer == L"get" ? KSPROPERTY_SUPPORT_GET : KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
        return answer == L"false" ? S_FALSE : S_OK;
    }

    HRESULT InitNew() override { return S_OK; }
    HRESULT Load(IPropertyBag* bag, IErrorLog*) override
    {
        // Only these four names are read. A value that fails to read, or that is not a BSTR, is
        // skipped and never saved.
        for (const wchar_t* name :
            {L"FriendlyName", kDevicePathProperty, kDescriptionFileProperty, kKsAnswerProperty}) {
            VARIANT value;
            VariantInit(&value);
            if (SUCCEEDED(bag->Read(name, &value, nullptr)) && value.vt == VT_BSTR)
                m_values[name] = value.bstrVal;
            VariantClear(&value);
        }
        const auto answer = m_values.find(kKsAnswerProperty);
        // "refuse" makes Load fail after the values are already stored, so creating the object
        // succeeds but binding it does not.
        return answer != m_values.end() && answer->second == L"refuse" ? E_FAIL : S_OK;
    }
    HRESULT Save(IPropertyBag* bag, BOOL, BOOL) override
    {
        for (const auto& [name, text] : m_values) {
            VARIANT value;
            VariantInit(&value);
            value.vt = VT_BSTR;
            // VariantClear below frees this copy once Write has been given it.
            value.bstrVal = SysAllocString(text.c_str());
            bag->Write(name.c_str(), &value);
            VariantClear(&value);
        }
        return S_OK;
    }

private:
    CCritSec m_lock;
    std::map<std::wstring, std::wstring> m_values;
};

// The HRESULT out parameter is left untouched; the outer unknown is passed on for aggregation.
CUnknown* CreateFakeDevice(IUnknown* outer, HRESULT*)
{
    return new FakeDevice(outer);
}

} // namespace

// The same factory serves both CLSIDs, so binding a V4L2 device moniker creates the fake instead
// of a webcam source.
CFactoryTemplate g_Templates[] = {
    {L"Fake device", &CLSID_FakeDevice, CreateFakeDevice, nullptr, nullptr},
    {L"Fake webcam", &CLSID_V4l2CaptureSource, CreateFakeDevice, nullptr, nullptr},
};
// The count is taken from the array, so adding a row keeps the two in step.
int g_cTemplates = std::size(g_Templates);
