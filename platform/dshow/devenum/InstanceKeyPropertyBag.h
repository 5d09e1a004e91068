#pragma once
// The property bag of a software device: the values of its instance key in the filter
// registry, read when asked, so the device sees what its registration holds now. Text values
// read as VT_BSTR, numbers as VT_I4. Devices are registered through the filter mapper, so
// the bag is read-only. [any thread]
#include "platform/com/PropertyBag.h"
#include "platform/strmbase/CUnknown.h"

#include <string>

namespace platform {

class InstanceKeyPropertyBag final : public CUnknown, public IPropertyBag {
public:
    // A new bag (one reference, for the caller) over HKEY_CLASSES_ROOT\keyPath.
    static IPropertyBag* Create(std::wstring keyPath);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for a value (or key) that is not there,
    // DISP_E_TYPEMISMATCH when value->vt asks for another type, DISP_E_BADVARTYPE for a
    // value of a type a bag does not carry.
    HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* errorLog) override;
    // E_ACCESSDENIED.
    HRESULT Write(LPCOLESTR name, VARIANT* value) override;

private:
    explicit InstanceKeyPropertyBag(std::wstring keyPath);

    const std::wstring m_keyPath;
};

} // namespace platform
