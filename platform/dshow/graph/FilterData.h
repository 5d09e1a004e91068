#pragma once
// What the mapper stores about a registered filter besides its name and class: its merit and
// its pins with their media types, and the pin matching that filter searches and intelligent
// connect share.
#include "platform/dshow/FilterMapper.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct RegisteredPinType {
    GUID major;
    GUID minor;
};

struct RegisteredPin {
    std::wstring name;
    bool rendered = false;
    bool output = false;
    bool zero = false;
    bool many = false;
    CLSID connectsToFilter = CLSID_NULL;
    std::wstring connectsToPin;
    std::vector<RegisteredPinType> types;
};

struct FilterData {
    DWORD merit = 0;
    std::vector<RegisteredPin> pins;

    // From version-1 registration data; E_POINTER for a pin that names types without an array.
    static HRESULT FromRegFilter2(const REGFILTER2& data, FilterData& result);

    // The stored form: little-endian counts and GUIDs, names as UTF-8.
    std::vector<BYTE> Encode() const;
    // Nothing when the bytes are damaged or truncated.
    static std::optional<FilterData> Decode(std::span<const BYTE> bytes);

    // Whether a pin of the given direction takes one of wanted (pairs of major type and
    // subtype; an empty list or GUID_NULL in a wanted type matches anything). A registered
    // GUID_NULL matches any type unless exactMatch. mustRender: only pins marked rendered.
    bool HasMatchingPin(
        bool output, std::span<const RegisteredPinType> wanted, bool exactMatch, bool mustRender) const;
};

} // namespace platform
