/*
 * Keeps an object's named values in a map keyed by the ASCII-case-folded name, guarded by one
 * mutex. Write copies the caller's VARIANT into the map and Read copies a stored one back out, so
 * the bag and its callers never share a value. The destructor clears every stored copy. Both
 * methods run inside HresultOf, so a thrown exception comes back as an HRESULT.
 */
#include "platform/com/MapPropertyBag.h"

#include "platform/com/NoThrow.h"
#include "platform/com/Text.h"

namespace platform {

MapPropertyBag::~MapPropertyBag()
{
    // Each stored VARIANT owns its copy (a BSTR's string, for one), so it must be cleared here.
    for (auto& [name, value] : m_values)
        VariantClear(&value);
}

HRESULT MapPropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*)
{
    return HresultOf([&]() -> HRESULT {
        if (!name || !value)
            return E_POINTER;
        std::lock_guard lock(m_mutex);
        // Folding makes "FriendlyName" and "friendlyname" find the same entry.
        const auto found = m_values.find(FoldCase(name));
        if (found == m_values.end())
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        if (value->vt != VT_EMPTY && value->vt != found->second.vt)
            return DISP_E_TYPEMISMATCH;
        VariantInit(value); // the caller's value holds nothing of its own yet
        // The copy is made while the lock is held, so a concurrent Write cannot clear the source
        // halfway through.
        return VariantCopy(value, &found->second);
    });
}

HRESULT MapPropertyBag::Write(LPCOLESTR name, VARIANT* value)
{
    return HresultOf([&]() -> HRESULT {
        if (!name || !value)
            return E_POINTER;
        if (value->vt != VT_I4 && value->vt != VT_BSTR)
            return DISP_E_BADVARTYPE;
        // The copy is made before the lock is taken; if it fails, the bag is left as it was.
        VARIANT copy;
        VariantInit(&copy);
        if (const HRESULT hr = VariantCopy(&copy, value); FAILED(hr))
            return hr;
        std::lock_guard lock(m_mutex);
        // The map takes the copy's contents and so owns them. When the name already exists, the
        // old value is cleared first so that its BSTR is released before it is overwritten.
        auto [slot, inserted] = m_values.try_emplace(FoldCase(name), copy);
        if (!inserted) {
            VariantClear(&slot->second);
            slot->second = copy;
        }
        return S_OK;
    });
}

} // namespace platform
