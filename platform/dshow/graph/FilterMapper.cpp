/*
 * Implements the mapper's calls on top of FilterRegistry. Registering and unregistering resolve an
 * instance name, either the caller's or the braced class identifier, and use the legacy filter
 * category when none is given. EnumMatchingFilters reads only the legacy category, drops entries
 * by merit and pin types, sorts the rest by descending merit and wraps each one in a moniker for
 * the returned enumerator.
 */
#include "platform/dshow/graph/FilterMapper.h"

#include "platform/com/ComApi.h"
#include "platform/com/MonikerEnumerator.h"
#include "platform/dshow/graph/FilterRegistry.h"
#include "platform/dshow/graph/RegisteredFilterMoniker.h"

#include <algorithm>
#include <new>

namespace graphserver {

namespace {

using platform::FilterRegistry;
using platform::RegisteredFilter;
using platform::RegisteredPinType;

std::wstring InstanceName(LPCWSTR instance, REFCLSID clsid)
{
    // A null instance falls back to the braced text of the class identifier, so a filter
    // registered without an instance name is keyed by its class.
    return instance ? std::wstring(instance) : FilterRegistry::GuidText(clsid);
}

bool ValidInstanceName(const std::wstring& name)
{
    // The name is used as a single subkey name below the category's Instance key, so an empty name
    // or one with a backslash is refused.
    return !name.empty() && name.find(L'\\') == std::wstring::npos;
}

// Pairs of major type and subtype as the caller passes them.
std::vector<RegisteredPinType> WantedTypes(DWORD count, const GUID* types)
{
    std::vector<RegisteredPinType> wanted;
    // The types come as count flat pairs, so count 2 reads types[0..3]: pair 0 is types[0] and
    // types[1], pair 1 is types[2] and types[3]. A null array gives an empty list whatever the
    // count.
    for (DWORD i = 0; types && i < count; ++i)
        wanted.push_back({types[2 * i], types[2 * i + 1]});
    return wanted;
}

} // namespace

CUnknown* FilterMapper::CreateInstance(IUnknown* outer, HRESULT* hr)
{
    if (outer) {
        *hr = CLASS_E_NOAGGREGATION;
        return nullptr;
    }
    auto* mapper = new (std::nothrow) FilterMapper;
    // hr is written only on failure.
    if (!mapper)
        *hr = E_OUTOFMEMORY;
    return mapper;
}

FilterMapper::FilterMapper()
    : CUnknown(L"Filter mapper", nullptr)
{
}

HRESULT FilterMapper::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IFilterMapper2)
        return GetInterface(static_cast<IFilterMapper2*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT FilterMapper::RegisterFilter(REFCLSID clsid, LPCWSTR name, IMoniker** device, const CLSID* category,
    LPCWSTR instance, const REGFILTER2* data)
{
    if (!name || !data)
        return E_POINTER;
    // Only a pointer that holds a moniker is refused. A null pointer, or one holding null,
    // registers by category.
    if (device && *device)
        return E_NOTIMPL;
    RegisteredFilter filter;
    filter.instance = InstanceName(instance, clsid);
    if (!ValidInstanceName(filter.instance))
        return E_INVALIDARG;
    filter.clsid = clsid;
    filter.friendlyName = name;
    // The conversion runs before any registry write, so a bad REGFILTER2 leaves the registry
    // untouched.
    const HRESULT converted = platform::FilterData::FromRegFilter2(*data, filter.data);
    if (FAILED(converted))
        return converted;
    return FilterRegistry::Write(category ? *category : CLSID_LegacyAmFilterCategory, filter);
}

HRESULT FilterMapper::UnregisterFilter(const CLSID* category, LPCWSTR instance, REFCLSID clsid)
{
    const std::wstring name = InstanceName(instance, clsid);
    if (!ValidInstanceName(name))
        return E_INVALIDARG;
    return FilterRegistry::Remove(category ? *category : CLSID_LegacyAmFilterCategory, name);
}

HRESULT FilterMapper::EnumMatchingFilters(IEnumMoniker** result, DWORD, BOOL exactMatch, DWORD minimumMerit,
    BOOL inputNeeded, DWORD inputTypeCount, const GUID* inputTypes, const void*, const CLSID*, BOOL render,
    BOOL outputNeeded, DWORD outputTypeCount, const GUID* outputTypes, const void*, const CLSID*)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    // A count without an array is refused before anything is read. A null array with a count of
    // zero is accepted.
    if ((inputTypeCount > 0 && !inputTypes) || (outputTypeCount > 0 && !outputTypes))
        return E_POINTER;
    const std::vector<RegisteredPinType> inputs = WantedTypes(inputTypeCount, inputTypes);
    const std::vector<RegisteredPinType> outputs = WantedTypes(outputTypeCount, outputTypes);
    // Only the legacy category is searched, so filters registered under any other category never
    // match here.
    std::vector<RegisteredFilter> matches = FilterRegistry::List(CLSID_LegacyAmFilterCategory);
    std::erase_if(matches, [&](const RegisteredFilter& filter) {
        // The pin checks apply only when pins are needed or types are given. With inputNeeded
        // false and no input types, inputs are not checked at all.
        return filter.data.merit < minimumMerit
            || ((inputNeeded || !inputs.empty())
                && !filter.data.HasMatchingPin(false, inputs, exactMatch, render))
            || ((outputNeeded || !outputs.empty())
                && !filter.data.HasMatchingPin(true, outputs, exactMatch, false));
    });
    // A stable sort keeps List's instance-name order among filters of equal merit.
    std::stable_sort(matches.begin(), matches.end(),
        [](const auto& a, const auto& b) { return a.data.merit > b.data.merit; });
    platform::MonikerEnumerator::List monikers;
    for (const RegisteredFilter& filter : matches)
        monikers.push_back(ComPtr<IMoniker>::Adopt(platform::RegisteredFilterMoniker::Create(filter)));
    *result = platform::MonikerEnumerator::Create(std::move(monikers));
    // No matches still gives S_OK, with the enumerator built from an empty list.
    return S_OK;
}

} // namespace graphserver
