// GUIDs as braced text: {8B498501-1218-11CF-ADC4-00A0D100041B}.
#include "platform/com/ComApi.h"

#include <cstdio>
#include <cwchar>

namespace {

constexpr int kLength = 38;

int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Reads digits hex digits at text; false on anything else.
template <class Number> bool ReadHex(LPCOLESTR text, int digits, Number& number)
{
    uint64_t value = 0;
    for (int i = 0; i < digits; ++i) {
        const int digit = HexValue(text[i]);
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<uint64_t>(digit);
    }
    number = static_cast<Number>(value);
    return true;
}

} // namespace

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int capacity)
{
    if (!buffer || capacity < kLength + 1)
        return 0;
    char text[kLength + 1];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1,
        guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
        guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    for (int i = 0; i <= kLength; ++i)
        buffer[i] = static_cast<wchar_t>(text[i]);
    return kLength + 1;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid)
{
    if (!text || !clsid)
        return E_INVALIDARG;
    if (std::wcslen(text) != kLength || text[0] != L'{' || text[9] != L'-' || text[14] != L'-'
        || text[19] != L'-' || text[24] != L'-' || text[37] != L'}')
        return E_INVALIDARG;
    CLSID parsed {};
    bool ok = ReadHex(text + 1, 8, parsed.Data1) && ReadHex(text + 10, 4, parsed.Data2)
        && ReadHex(text + 15, 4, parsed.Data3) && ReadHex(text + 20, 2, parsed.Data4[0])
        && ReadHex(text + 22, 2, parsed.Data4[1]);
    for (int i = 0; i < 6 && ok; ++i)
        ok = ReadHex(text + 25 + 2 * i, 2, parsed.Data4[2 + i]);
    if (!ok)
        return E_INVALIDARG;
    *clsid = parsed;
    return S_OK;
}
