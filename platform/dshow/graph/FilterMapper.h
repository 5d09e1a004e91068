#pragma once
// The filter mapper: registers filters in the registry layout of FilterRegistry and finds
// them again by merit and media types. Any thread: every call reads or writes the registry,
// which serialises itself.
#include "platform/dshow/FilterMapper.h"
#include "platform/strmbase/CUnknown.h"

namespace graphserver {

class FilterMapper final : public CUnknown, public IFilterMapper2 {
public:
    // The class table's creation function; the mapper cannot be aggregated
    // (CLASS_E_NOAGGREGATION).
    static CUnknown* CreateInstance(IUnknown* outer, HRESULT* hr);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    // Registers under the instance name, replacing an earlier registration of the same
    // instance (by default the class) in the category. Device monikers are not supported
    // (E_NOTIMPL when one is given); instance names may not contain a backslash.
    HRESULT RegisterFilter(REFCLSID clsid, LPCWSTR name, IMoniker** device, const CLSID* category,
        LPCWSTR instance, const REGFILTER2* data) override;
    HRESULT UnregisterFilter(const CLSID* category, LPCWSTR instance, REFCLSID clsid) override;
    // A filter matches when it has an input (output) pin taking one of the given types, if
    // types are given or such a pin is needed; render: that input pin is marked rendered.
    // Mediums and pin categories are not registered here; they do not narrow the search.
    HRESULT EnumMatchingFilters(IEnumMoniker** result, DWORD flags, BOOL exactMatch, DWORD minimumMerit,
        BOOL inputNeeded, DWORD inputTypeCount, const GUID* inputTypes, const void* inputMedium,
        const CLSID* inputPinCategory, BOOL render, BOOL outputNeeded, DWORD outputTypeCount,
        const GUID* outputTypes, const void* outputMedium, const CLSID* outputPinCategory) override;

private:
    FilterMapper();
};

} // namespace graphserver
