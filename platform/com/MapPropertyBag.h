#pragma once
// A property bag over a map of names (compared without regard to ASCII case) to values.
// Its lock lets any thread read and write.
#include "platform/com/ComObject.h"
#include "platform/com/PropertyBag.h"

#include <map>
#include <mutex>
#include <string>

namespace platform {

class MapPropertyBag : public ComObject<IPropertyBag> {
public:
    // A name never written: HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND).
    HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* errorLog) override;
    // Stores a copy; only VT_I4 and VT_BSTR values are kept (else DISP_E_BADVARTYPE).
    HRESULT Write(LPCOLESTR name, VARIANT* value) override;

private:
    ~MapPropertyBag() override;

    std::mutex m_mutex;
    std::map<std::wstring, VARIANT> m_values;
};

} // namespace platform
