#pragma once
// The filter mapper: which filters are registered, in which category, with which merit and
// pins. Intelligent connect and the device enumerator read it.
#include "platform/dshow/Filters.h"

struct IMoniker;
struct IEnumMoniker;

inline constexpr IID IID_IFilterMapper2{0x725e26c8, 0xf3f7, 0x4f7e, {0x93, 0x49, 0xb1, 0xb9, 0xb9, 0xa0, 0xf7, 0x62}};
inline constexpr CLSID CLSID_FilterMapper2{0xfdb4c8c7, 0x61c8, 0x4f73, {0x80, 0x23, 0x9c, 0x67, 0x69, 0xa2, 0xea, 0x28}};
inline constexpr CLSID CLSID_FilterMapper{0x970a4cfd, 0xc3dc, 0x4def, {0xa9, 0x38, 0x7d, 0x16, 0x88, 0xa4, 0xb7, 0x67}};
// The default category of registered filters.
inline constexpr CLSID CLSID_LegacyAmFilterCategory{0x63114ba6, 0x4b45, 0x461e, {0xb0, 0x0d, 0x16, 0x80, 0x8a, 0x94, 0x0b, 0x5d}};
inline constexpr CLSID CLSID_VideoInputDeviceCategory{0x1ea01e67, 0x69ff, 0x46bf, {0x9a, 0xb3, 0x94, 0xd0, 0x72, 0xed, 0x91, 0xc5}};

inline constexpr DWORD MERIT_PREFERRED = 0x800000;
inline constexpr DWORD MERIT_NORMAL = 0x600000;
inline constexpr DWORD MERIT_UNLIKELY = 0x400000;
inline constexpr DWORD MERIT_DO_NOT_USE = 0x200000;
inline constexpr DWORD MERIT_SW_COMPRESSOR = 0x100000;
inline constexpr DWORD MERIT_HW_COMPRESSOR = 0x100050;

struct REGPINTYPES {
    const CLSID* clsMajorType;
    const CLSID* clsMinorType;
};

struct REGFILTERPINS {
    LPCWSTR strName;
    BOOL bRendered;
    BOOL bOutput;
    BOOL bZero;
    BOOL bMany;
    const CLSID* clsConnectsToFilter;
    LPCWSTR strConnectsToPin;
    UINT nMediaTypes;
    const REGPINTYPES* lpMediaType;
};

// Version-1 registration data: merit and pins.
struct REGFILTER2 {
    DWORD dwVersion; // 1
    DWORD dwMerit;
    ULONG cPins;
    const REGFILTERPINS* rgPins;
};

struct IFilterMapper2 : IUnknown {
    // category NULL: CLSID_LegacyAmFilterCategory. instance NULL: the class identifier's
    // text. A second registration of the same class in the same category replaces the first.
    virtual HRESULT RegisterFilter(REFCLSID clsid, LPCWSTR name, IMoniker** device, const CLSID* category,
                                   LPCWSTR instance, const REGFILTER2* data) = 0;
    // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when the filter is not registered.
    virtual HRESULT UnregisterFilter(const CLSID* category, LPCWSTR instance, REFCLSID clsid) = 0;
    // Filters of the default category with a merit of at least minimumMerit, matching the wanted input/output types (NULL or a NULL subtype: any), best merit first.
    // Each moniker binds (BindToObject) to a new instance of the filter and answers
    // BindToStorage for an IPropertyBag with "FriendlyName" and "CLSID".
    virtual HRESULT EnumMatchingFilters(IEnumMoniker** result, DWORD flags, BOOL exactMatch, DWORD minimumMerit,
                                        BOOL inputNeeded, DWORD inputTypeCount, const GUID* inputTypes,
                                        const void* inputMedium, const CLSID* inputPinCategory, BOOL render,
                                        BOOL outputNeeded, DWORD outputTypeCount, const GUID* outputTypes,
                                        const void* outputMedium, const CLSID* outputPinCategory) = 0;
};
TW_INTERFACE_ID(IFilterMapper2, IID_IFilterMapper2);

inline constexpr IID IID_IFilterMapper{0x2a2d5ec1, 0x9e0a, 0x4a44, {0xb6, 0x1e, 0x3c, 0x7f, 0x0e, 0x4d, 0x2b, 0x58}};

// The first-generation filter mapper: a filter, its pins and their types registered one call
// at a time, always in the default category. Servers fall back to it when IFilterMapper2
// cannot be had.
struct IFilterMapper : IUnknown {
    virtual HRESULT RegisterFilter(CLSID clsid, LPCWSTR name, DWORD merit) = 0;
    virtual HRESULT RegisterPin(CLSID filter, LPCWSTR name, BOOL rendered, BOOL output, BOOL zero, BOOL many,
                                CLSID connectsToFilter, LPCWSTR connectsToPin) = 0;
    virtual HRESULT RegisterPinType(CLSID filter, LPCWSTR pin, CLSID majorType, CLSID subtype) = 0;
    // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when the filter is not registered.
    virtual HRESULT UnregisterFilter(CLSID filter) = 0;
};
TW_INTERFACE_ID(IFilterMapper, IID_IFilterMapper);
