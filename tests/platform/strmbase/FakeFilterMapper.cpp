// A filter mapper of either generation for registration tests. It keeps each filter under its
// own registry key and, unlike a real one, refuses a second registration of a filter that was
// not removed first, so a test sees whether the server removes before it registers.
#include "platform/com/ComApi.h"
#include "platform/com/Registry.h"
#include "platform/dshow/FilterMapper.h"
#include "platform/strmbase/CFactoryTemplate.h"
#include "tests/platform/strmbase/TestServerClasses.h"

#include <iterator>
#include <string>

namespace {

// StringFromGUID2 writes the braced form, 38 characters plus a null, so 40 fits; the key is
// kFakeMapperRoot, a backslash, then that text.
std::wstring FilterKey(const CLSID& clsid)
{
    WCHAR text[40];
    StringFromGUID2(clsid, text, 40);
    return std::wstring(kFakeMapperRoot) + L"\\" + text;
}

// Opens for reading only to test for presence, and closes the key at once.
bool Exists(const CLSID& clsid)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, FilterKey(clsid).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// A missing filter is reported as ERROR_FILE_NOT_FOUND rather than success, so an unregister of
// something never registered is visible.
HRESULT Remove(const CLSID& clsid)
{
    if (!Exists(clsid))
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    return HRESULT_FROM_WIN32(RegDeleteTreeW(HKEY_CURRENT_USER, FilterKey(clsid).c_str()));
}

// RegCreateKeyW also opens an existing key, so this both creates and updates values.
HRESULT SetNumber(const CLSID& clsid, LPCWSTR name, DWORD value)
{
    HKEY key = nullptr;
    LONG error = RegCreateKeyW(HKEY_CURRENT_USER, FilterKey(clsid).c_str(), &key);
    if (error == ERROR_SUCCESS) {
        error = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
        RegCloseKey(key);
    }
    return HRESULT_FROM_WIN32(error);
}

// A missing key or value reads as 0, so the first RegisterPin counts from 0 to 1.
DWORD GetNumber(const CLSID& clsid, LPCWSTR name)
{
    HKEY key = nullptr;
    DWORD value = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, FilterKey(clsid).c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD bytes = sizeof(value);
        RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &bytes);
        RegCloseKey(key);
    }
    return value;
}

// Refusing an existing key is what makes a register without a prior unregister fail.
HRESULT Add(const CLSID& clsid, LPCWSTR name, DWORD merit, DWORD generation)
{
    if (Exists(clsid))
        return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
    HKEY key = nullptr;
    LONG error = RegCreateKeyW(HKEY_CURRENT_USER, FilterKey(clsid).c_str(), &key);
    if (error != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(error);
    // A null name is stored as an empty string; the size counts the terminator, so "ab" is 3 wide
    // characters or 6 bytes.
    const std::wstring text = name ? name : L"";
    error = RegSetValueExW(key, L"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
        static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
    if (error != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(error);
    SetNumber(clsid, L"Merit", merit);
    // The Mapper value records which generation registered the filter, 2 or 1.
    return SetNumber(clsid, L"Mapper", generation);
}

class Mapper2 : public CUnknown, public IFilterMapper2 {
public:
    explicit Mapper2(IUnknown* outer)
        : CUnknown(L"Fake filter mapper 2", outer)
    {
    }
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        // Only IFilterMapper2 is answered here; every other IID goes to the base class.
        if (ppv && riid == IID_IFilterMapper2)
            return GetInterface(static_cast<IFilterMapper2*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }
    HRESULT RegisterFilter(
        REFCLSID clsid, LPCWSTR name, IMoniker**, const CLSID*, LPCWSTR, const REGFILTER2* data) override
    {
        // The type count is summed over every pin but stored only if Add succeeded. For example,
        // pins with 3 and 1 media types store Pins 2 and PinTypes 4.
        HRESULT hr = Add(clsid, name, data->dwMerit, 2);
        DWORD types = 0;
        for (ULONG p = 0; p < data->cPins; ++p)
            types += data->rgPins[p].nMediaTypes;
        if (SUCCEEDED(hr))
            hr = SetNumber(clsid, L"Pins", data->cPins);
        if (SUCCEEDED(hr))
            hr = SetNumber(clsid, L"PinTypes", types);
        return hr;
    }
    HRESULT UnregisterFilter(const CLSID*, LPCWSTR, REFCLSID clsid) override { return Remove(clsid); }
    HRESULT EnumMatchingFilters(IEnumMoniker**, DWORD, BOOL, DWORD, BOOL, DWORD, const GUID*, const void*,
        const CLSID*, BOOL, BOOL, DWORD, const GUID*, const void*, const CLSID*) override
    {
        // No lookup is offered; this mapper only records registrations.
        return E_NOTIMPL;
    }
};

// The first generation receives pins and pin types in separate calls after RegisterFilter, and
// each call adds 1 to its counter.
class Mapper1 : public CUnknown, public IFilterMapper {
public:
    explicit Mapper1(IUnknown* outer)
        : CUnknown(L"Fake filter mapper", outer)
    {
    }
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv && riid == IID_IFilterMapper)
            return GetInterface(static_cast<IFilterMapper*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }
    HRESULT RegisterFilter(CLSID clsid, LPCWSTR name, DWORD merit) override
    {
        return Add(clsid, name, merit, 1);
    }
    HRESULT RegisterPin(CLSID filter, LPCWSTR, BOOL, BOOL, BOOL, BOOL, CLSID, LPCWSTR) override
    {
        // Fails with E_FAIL unless the filter was registered first, so RegisterFilter must come
        // before any RegisterPin or RegisterPinType.
        return Exists(filter) ? SetNumber(filter, L"Pins", GetNumber(filter, L"Pins") + 1) : E_FAIL;
    }
    HRESULT RegisterPinType(CLSID filter, LPCWSTR, CLSID, CLSID) override
    {
        return Exists(filter) ? SetNumber(filter, L"PinTypes", GetNumber(filter, L"PinTypes") + 1) : E_FAIL;
    }
    HRESULT UnregisterFilter(CLSID filter) override { return Remove(filter); }
};

// Ignores the HRESULT out parameter and uses a new that throws on failure.
template <class T> CUnknown* Create(IUnknown* outer, HRESULT*)
{
    return new T(outer);
}

} // namespace

// Puts both fakes under the mapper class IDs, so a request for either mapper through this server's
// table gets the fake.
CFactoryTemplate g_Templates[] = {
    {L"Fake filter mapper 2", &CLSID_FilterMapper2, Create<Mapper2>, nullptr, nullptr},
    {L"Fake filter mapper", &CLSID_FilterMapper, Create<Mapper1>, nullptr, nullptr},
};
int g_cTemplates = std::size(g_Templates);
