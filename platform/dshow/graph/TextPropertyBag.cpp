/*
 * Builds a property bag from name and text pairs, storing each text as a BSTR VARIANT. The bag is
 * handed over only once every write has succeeded.
 */
#include "platform/dshow/graph/TextPropertyBag.h"

#include "platform/com/ComApi.h"
#include "platform/com/MapPropertyBag.h"

namespace platform {

HRESULT CreateTextPropertyBag(
    std::initializer_list<std::pair<LPCOLESTR, std::wstring>> texts, IPropertyBag** bag)
{
    *bag = nullptr;
    // made owns the bag, so each early return releases it and leaves *bag null.
    ComPtr<IPropertyBag> made = ComPtr<IPropertyBag>::Adopt(new MapPropertyBag);
    for (const auto& [name, text] : texts) {
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(text.c_str());
        // A failed string allocation ends the build with E_OUTOFMEMORY.
        if (!value.bstrVal)
            return E_OUTOFMEMORY;
        const HRESULT hr = made->Write(name, &value);
        // The string allocated here is freed after each Write, whatever Write returned.
        VariantClear(&value);
        if (FAILED(hr))
            return hr;
    }
    *bag = made.Detach();
    return S_OK;
}

} // namespace platform
