#pragma once
// IPropertyBag: named values of an object, such as a device's "FriendlyName".
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

inline constexpr IID IID_IPropertyBag {
    0x55272A00, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};

// Error reporting of a bag's reader; never called here, so it stays opaque.
struct IErrorLog;

struct IPropertyBag : IUnknown {
    // value->vt VT_EMPTY takes the stored type; another type must match it
    // (DISP_E_TYPEMISMATCH). The caller owns the result and clears it.
    virtual HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* errorLog) = 0;
    virtual HRESULT Write(LPCOLESTR name, VARIANT* value) = 0;
};
TW_INTERFACE_ID(IPropertyBag, IID_IPropertyBag);

inline constexpr IID IID_IPersistPropertyBag{
    0xf4f70098, 0xce45, 0x401d, {0x84, 0xf2, 0xbe, 0x36, 0xe6, 0x44, 0x28, 0x62}};

// An object that initialises itself from a property bag: a device filter bound through its
// moniker reads which device it is (its path, its description file) this way.
struct IPersistPropertyBag : IUnknown {
    virtual HRESULT InitNew() = 0;
    virtual HRESULT Load(IPropertyBag* bag, IErrorLog* errorLog) = 0;
    virtual HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) = 0;
};
TW_INTERFACE_ID(IPersistPropertyBag, IID_IPersistPropertyBag);
