// An in-process server built on the base classes the way the keying filter's is: a filter with
// registration data and a plain object without, behind the standard entry points.
#include "platform/strmbase/CBaseFilter.h"
#include "platform/strmbase/CFactoryTemplate.h"
#include "tests/platform/strmbase/TestServerClasses.h"

#include <new>

namespace {

class ServedFilter : public CBaseFilter {
public:
    explicit ServedFilter(IUnknown* outer)
        : CBaseFilter(L"Served filter", outer, &m_lock, CLSID_ServedFilter)
    {
    }
    int GetPinCount() override { return 0; }
    CBasePin* GetPin(int) override { return nullptr; }

private:
    CCritSec m_lock;
};

class ServedObject : public CUnknown {
public:
    explicit ServedObject(IUnknown* outer)
        : CUnknown(L"Served object", outer)
    {
    }
};

template <class T> CUnknown* Create(IUnknown* outer, HRESULT* hr)
{
    auto* object = new (std::nothrow) T(outer);
    if (!object && hr)
        *hr = E_OUTOFMEMORY;
    return object;
}

const AMOVIESETUP_MEDIATYPE kAnyVideo {&MEDIATYPE_Video, &MEDIASUBTYPE_NULL};
const AMOVIESETUP_PIN kPins[] = {
    {L"Input", FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, &kAnyVideo},
    {L"Output", FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, &kAnyVideo},
};
const AMOVIESETUP_FILTER kFilterSetup {
    &CLSID_ServedFilter, kServedFilterMapperName, MERIT_DO_NOT_USE, 2, kPins};

} // namespace

CFactoryTemplate g_Templates[] = {
    {kServedFilterName, &CLSID_ServedFilter, Create<ServedFilter>, nullptr, &kFilterSetup},
    {kServedObjectName, &CLSID_ServedObject, Create<ServedObject>, nullptr, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);
