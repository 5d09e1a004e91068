/*
 * Serves a software device's registry values as a read-only property bag. Each Read opens the
 * instance key under HKEY_CLASSES_ROOT afresh, queries the value's size and then its data, and
 * converts REG_SZ to VT_BSTR and REG_DWORD to VT_I4. No key handle is kept between calls, so the
 * key path is the object's only state.
 */
#include "platform/dshow/devenum/InstanceKeyPropertyBag.h"

#include "platform/com/ComApi.h"
#include "platform/com/Registry.h"

#include <vector>

namespace platform {

InstanceKeyPropertyBag::InstanceKeyPropertyBag(std::wstring keyPath)
    : CUnknown(L"Instance key property bag", nullptr)
    , m_keyPath(std::move(keyPath))
{
}

IPropertyBag* InstanceKeyPropertyBag::Create(std::wstring keyPath)
{
    IPropertyBag* bag = new InstanceKeyPropertyBag(std::move(keyPath));
    bag->AddRef();
    return bag;
}

HRESULT InstanceKeyPropertyBag::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IPropertyBag)
        return GetInterface(static_cast<IPropertyBag*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT InstanceKeyPropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*)
{
    if (!name || !value)
        return E_POINTER;
    HKEY key = nullptr;
    LONG result = RegOpenKeyExW(HKEY_CLASSES_ROOT, m_keyPath.c_str(), 0, KEY_READ, &key);
    if (result != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(result);
    DWORD type = REG_NONE;
    DWORD bytes = 0;
    std::vector<BYTE> data;
    // This first query passes no buffer and only learns the type and the byte size.
    result = RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes);
    // The value may grow between the two reads; a second short read is an error like any other.
    if (result == ERROR_SUCCESS) {
        data.resize(bytes);
        result = RegQueryValueExW(key, name, nullptr, &type, data.data(), &bytes);
        // Keeps only the bytes actually written if the second read returned fewer.
        data.resize(std::min<size_t>(bytes, data.size()));
    }
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(result);

    // Any other registry type maps to VT_EMPTY and is refused just below.
    const VARTYPE stored = type == REG_SZ ? VT_BSTR : type == REG_DWORD ? VT_I4 : VT_EMPTY;
    if (stored == VT_EMPTY || (stored == VT_I4 && data.size() != sizeof(DWORD)))
        return DISP_E_BADVARTYPE;
    // A caller's VT_EMPTY accepts whatever is stored; any other preset type must be the stored
    // one.
    if (value->vt != VT_EMPTY && value->vt != stored)
        return DISP_E_TYPEMISMATCH;
    if (stored == VT_I4) {
        DWORD number = 0;
        // Exactly sizeof(DWORD) bytes, as checked above.
        std::copy(data.begin(), data.end(), reinterpret_cast<BYTE*>(&number));
        value->vt = VT_I4;
        value->lVal = static_cast<LONG>(number);
        return S_OK;
    }
    // Stored text carries its terminator; a value written without one is read to its end.
    std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
    // Cuts at the first null, so stored "cam" with its terminator reads as the three characters
    // "cam".
    text.resize(std::wcslen(text.c_str()));
    // The BSTR belongs to the caller's VARIANT from here on.
    BSTR copy = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
    if (!copy)
        return E_OUTOFMEMORY;
    value->vt = VT_BSTR;
    value->bstrVal = copy;
    return S_OK;
}

HRESULT InstanceKeyPropertyBag::Write(LPCOLESTR, VARIANT*)
{
    return E_ACCESSDENIED;
}

} // namespace platform
