/*
 * Lifecycle of VARIANTs limited to empty, VT_I4 and VT_BSTR, of which only a BSTR owns memory.
 */
#include "platform/com/Variant.h"

#include "platform/com/ComApi.h"

void VariantInit(VARIANT* value)
{
    if (value)
        value->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* value)
{
    if (!value)
        return E_INVALIDARG;
    switch (value->vt) {
    case VT_EMPTY:
    case VT_I4:
        break;
    case VT_BSTR:
        SysFreeString(value->bstrVal);
        break;
    default:
        // Returns before the tag is reset, so an unsupported value keeps its type and contents.
        return DISP_E_BADVARTYPE;
    }
    value->vt = VT_EMPTY;
    return S_OK;
}

HRESULT VariantCopy(VARIANT* destination, const VARIANT* source)
{
    if (!destination || !source)
        return E_INVALIDARG;
    if (source->vt != VT_EMPTY && source->vt != VT_I4 && source->vt != VT_BSTR)
        return DISP_E_BADVARTYPE;
    // Clearing a self-copy would free the very string to be copied.
    if (destination == source)
        return S_OK;
    // The source was checked first, so an unsupported source leaves destination untouched, as does
    // a failed clear.
    if (const HRESULT hr = VariantClear(destination); FAILED(hr))
        return hr;
    if (source->vt == VT_BSTR) {
        BSTR copy = nullptr;
        if (source->bstrVal) {
            copy = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
            // Destination has already been cleared to empty here.
            if (!copy)
                return E_OUTOFMEMORY;
        }
        destination->bstrVal = copy;
    } else if (source->vt == VT_I4) {
        destination->lVal = source->lVal;
    }
    destination->vt = source->vt;
    return S_OK;
}
