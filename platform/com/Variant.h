#pragma once
// VARIANT, the tagged value of property bags; the types used here are empty, 32-bit integer
// and BSTR.
#include "platform/com/ComTypes.h"

using VARTYPE = uint16_t;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_BSTR = 8;

inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHresult(0x80020005);
inline constexpr HRESULT DISP_E_BADVARTYPE = MakeHresult(0x80020008);

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;
        BSTR bstrVal;
    };
};

void VariantInit(VARIANT* value);
// Frees what the value owns (a BSTR) and leaves it empty; DISP_E_BADVARTYPE for a type
// other than the three.
HRESULT VariantClear(VARIANT* value);
// Clears destination, then makes it a copy of source (a BSTR is copied).
HRESULT VariantCopy(VARIANT* destination, const VARIANT* source);
