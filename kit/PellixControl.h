#pragma once
// The public face of the Pellix virtual-camera kit: its renderer filter's class, the filter's
// control interface and the property set that marks the kit's own capture devices. The
// control application knows the kit through this header alone.
#include "platform/com/Unknown.h"

// The renderer filter that feeds "Virtual Camera"; created in-process as IBaseFilter.
inline constexpr CLSID CLSID_PellixRenderer {
    0xC150E260, 0x871A, 0x4AE7, {0xB0, 0x49, 0x95, 0x60, 0xAE, 0x0E, 0x20, 0xB1}};

inline constexpr IID IID_IPellixControl {
    0x83528BBB, 0x7A95, 0x47A4, {0xBB, 0x87, 0xA6, 0x98, 0x73, 0x0E, 0xEA, 0x49}};

// A video input device whose IKsPropertySet answers QuerySupported(this set, property 0) with
// S_OK and KSPROPERTY_SUPPORT_SET is one of the kit's devices.
inline constexpr GUID PROPSETID_PellixCamera {
    0x17C85450, 0xEF54, 0x44CE, {0xB1, 0xBA, 0xEC, 0x4E, 0x2E, 0x46, 0xFF, 0x9C}};

// The renderer filter's control interface. Operations stand in this order after IUnknown's.
// Called on the user-interface thread, except where an operation says otherwise.
struct IPellixControl : IUnknown {
    // Chooses which of the kit's virtual-camera devices the renderer feeds, by friendly name.
    virtual HRESULT SelectDevice(LPCWSTR friendlyName) = 0;
    // The picture size offered to other programs; the control application always passes 25
    // frames per second, format 0 (RGB24) and bottomUp 1.
    virtual HRESULT SetOutputFormat(int width, int height, int framesPerSecond, int format, int bottomUp) = 0;
    // mode 0..2.
    virtual HRESULT SetMode(int mode) = 0;
    // 1 mirrors the picture left to right, 0 not.
    virtual HRESULT SetMirror(int mirror) = 0;
    virtual HRESULT SetOptionB(int enabled) = 0;
    virtual HRESULT SetOptionC(int enabled) = 0;
    // The event the kit sets when the number of programs using "Virtual Camera" changes,
    // passed as a 64-bit integer; 0 ends the notifications. Called on the user-interface
    // thread and on the notification thread.
    virtual HRESULT SetNotifyEvent(LONGLONG event) = 0;
    // The number of programs using "Virtual Camera". Called on the user-interface thread and
    // on the notification thread.
    virtual HRESULT GetApplicationCount(int* count) = 0;
    // Writes the current picture as a .bmp file at path.
    virtual HRESULT SaveSnapshot(LPCWSTR path) = 0;
    // The 24-bit .bmp shown while no frames arrive; "" clears it.
    virtual HRESULT SetIdleImage(LPCWSTR path) = 0;

protected:
    ~IPellixControl() = default;
};

TW_INTERFACE_ID(IPellixControl, IID_IPellixControl);
