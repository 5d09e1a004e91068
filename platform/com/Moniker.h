#pragma once
// Monikers: names of objects that can be bound to the object itself or to its storage (its
// property bag), the bind context they are bound in, and enumerators of monikers.
#include "platform/com/Unknown.h"

inline constexpr IID IID_IBindCtx {
    0x0000000e, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IMoniker {
    0x0000000f, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IEnumMoniker {
    0x00000102, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Carries no state of its own here; monikers accept it or NULL alike.
struct IBindCtx : IUnknown { };
TW_INTERFACE_ID(IBindCtx, IID_IBindCtx);

struct IMoniker : IUnknown {
    // The named object, as riid.
    virtual HRESULT BindToObject(IBindCtx* context, IMoniker* left, REFIID riid, void** ppv) = 0;
    // The object's storage, such as its IPropertyBag.
    virtual HRESULT BindToStorage(IBindCtx* context, IMoniker* left, REFIID riid, void** ppv) = 0;
};
TW_INTERFACE_ID(IMoniker, IID_IMoniker);

struct IEnumMoniker : IUnknown {
    // Up to count monikers, each a reference for the caller; S_FALSE when fewer were left.
    // fetched may be NULL only when count is 1.
    virtual HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) = 0;
    // S_FALSE when fewer than count were left to skip.
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    // A new enumerator over the same monikers at the same position.
    virtual HRESULT Clone(IEnumMoniker** clone) = 0;
};
TW_INTERFACE_ID(IEnumMoniker, IID_IEnumMoniker);

HRESULT CreateBindCtx(DWORD reserved, IBindCtx** context);
