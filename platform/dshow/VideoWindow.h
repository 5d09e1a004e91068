#pragma once
// The preview renderer: a video renderer filter that shows its input in a window of its own,
// and the window control it offers, which the filter graph hands out by asking its filters.
#include "platform/dshow/Filters.h"
#include "platform/user/WinUser.h"

inline constexpr CLSID CLSID_VideoMixingRenderer9{
    0x6b3e2d7a, 0x41c5, 0x4f0e, {0x9a, 0x7d, 0x2c, 0x88, 0x51, 0x3b, 0x0e, 0x64}};
inline constexpr IID IID_IVideoWindow{0x1f4c8e62, 0x0b39, 0x4d6e, {0xa5, 0x17, 0x93, 0x2e, 0x6d, 0xc0, 0x48, 0x15}};

// A window handle as the window control passes it; 0 is no window.
using OAHWND = intptr_t;
inline constexpr LONG OATRUE = -1;
inline constexpr LONG OAFALSE = 0;

// The window control understands WS_POPUP, WS_VISIBLE, WS_CAPTION and WS_SYSMENU.

// [user-interface thread, every operation]
struct IVideoWindow : IUnknown {
    // Left and top are requested of the desktop, which may place the window elsewhere;
    // width and height are the window's. E_INVALIDARG for a size that is not positive.
    virtual HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) = 0;
    virtual HRESULT put_Caption(BSTR caption) = 0;
    // WS_CAPTION gives a title bar; without WS_SYSMENU the window has no close box;
    // WS_VISIBLE asks for the window to be shown, as put_Visible(OATRUE).
    virtual HRESULT put_WindowStyle(LONG style) = 0;
    // OAFALSE hides the window; any other value shows it once the renderer has run.
    virtual HRESULT put_Visible(LONG visible) = 0;
    // Only 0 (a top-level window) is taken; E_INVALIDARG for any other handle.
    virtual HRESULT put_Owner(OAHWND owner) = 0;
};
TW_INTERFACE_ID(IVideoWindow, IID_IVideoWindow);

inline constexpr IID IID_IQualProp{0x5c2a9f31, 0x7d4e, 0x4b18, {0x8e, 0x06, 0x3f, 0xa1, 0x27, 0x9c, 0x5d, 0x42}};

// What a renderer says of its own work. [any thread]
struct IQualProp : IUnknown {
    // Frames received since the renderer was created.
    virtual HRESULT get_FramesDrawn(int* frames) = 0;
};
TW_INTERFACE_ID(IQualProp, IID_IQualProp);
