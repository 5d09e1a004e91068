#pragma once
// The COM interfaces between a property page and the frame that shows it: the frame gives the
// page a site and the objects to edit, activates it into a window of its own, and applies it;
// the page tells its site when it has become dirty. User-interface thread only.
#include "platform/com/Unknown.h"
#include "platform/mfc/AfxTypes.h"

// {6F1C2B80-3A55-4E0B-9C27-51D0A4E7B301}
inline constexpr IID IID_IPropertyPage{0x6f1c2b80, 0x3a55, 0x4e0b, {0x9c, 0x27, 0x51, 0xd0, 0xa4, 0xe7, 0xb3, 0x01}};
// {6F1C2B81-3A55-4E0B-9C27-51D0A4E7B301}
inline constexpr IID IID_IPropertyPageSite{
    0x6f1c2b81, 0x3a55, 0x4e0b, {0x9c, 0x27, 0x51, 0xd0, 0xa4, 0xe7, 0xb3, 0x01}};

// OnStatusChange flags.
inline constexpr DWORD PROPPAGESTATUS_DIRTY = 0x01;
inline constexpr DWORD PROPPAGESTATUS_VALIDATE = 0x02;
inline constexpr DWORD PROPPAGESTATUS_CLEAN = 0x04;

struct SIZE {
    LONG cx;
    LONG cy;
};

// What a page tells its frame about itself; the title is task memory the frame frees.
struct PROPPAGEINFO {
    ULONG cb;
    LPOLESTR pszTitle;
    SIZE size; // pixels
};

struct IPropertyPageSite : IUnknown {
    virtual HRESULT OnStatusChange(DWORD flags) = 0;
};
TW_INTERFACE_ID(IPropertyPageSite, IID_IPropertyPageSite);

struct IPropertyPage : IUnknown {
    // Null releases the site the page holds.
    virtual HRESULT SetPageSite(IPropertyPageSite* site) = 0;
    // Creates the page's window as a child of parent at rect (parent's coordinates).
    virtual HRESULT Activate(HWND parent, const RECT* rect, BOOL modal) = 0;
    // Destroys the page's window.
    virtual HRESULT Deactivate() = 0;
    virtual HRESULT GetPageInfo(PROPPAGEINFO* info) = 0;
    // The objects the page edits; a count of 0 lets go of them. A page that cannot edit them
    // refuses them with its failure.
    virtual HRESULT SetObjects(ULONG count, IUnknown** objects) = 0;
    virtual HRESULT Show(UINT command) = 0;
    virtual HRESULT Move(const RECT* rect) = 0;
    // S_OK when dirty, S_FALSE when not.
    virtual HRESULT IsPageDirty() = 0;
    virtual HRESULT Apply() = 0;
};
TW_INTERFACE_ID(IPropertyPage, IID_IPropertyPage);
