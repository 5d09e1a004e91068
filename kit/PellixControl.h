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
// Called on the user-interface thread, except where an operation says otherwise. A call
// with a bad argument changes nothing.
//
// What the kit does with a frame: the picture other programs get ("Virtual Camera", through
// the kit's shared-memory channel and, when one is loaded, the v4l2loopback device labelled
// "Virtual Camera") has the output size; a frame of another size is scaled to it by the mode,
// then mirrored and turned as asked. While no frames arrive (graph stopped or paused, or none
// for a second) the idle picture is shown, at least once a second.
struct IPellixControl : IUnknown {
    // Chooses which of the kit's virtual-camera devices the renderer feeds, by friendly name.
    // E_POINTER for NULL; E_INVALIDARG for a name that is not one of the kit's devices (the
    // current one is kept).
    virtual HRESULT SelectDevice(LPCWSTR friendlyName) = 0;
    // The picture offered to other programs: width x height (1..8192 each) at framesPerSecond
    // (1..120) frames per second, format 0 (bottom-up RGB24) and bottomUp 1 only. The rate is
    // the most a reader gets: each frame goes to readers as soon as it is published, no two
    // pictures less than three quarters of a frame time apart and, over any stretch, no more
    // than one beyond the rate; a frame never twice while frames come at least every two
    // frame times, the last picture again at the rate once none has come for that long. The control
    // application always passes 25, 0, 1. Anything else gives E_INVALIDARG. 640 x 480 at 25
    // until called.
    virtual HRESULT SetOutputFormat(int width, int height, int framesPerSecond, int format, int bottomUp) = 0;
    // How a frame of another size fills the picture: 0 whole, centred on black (the default);
    // 1 fills it, the overhang cropped equally on both sides; 2 stretched. E_INVALIDARG
    // otherwise.
    virtual HRESULT SetMode(int mode) = 0;
    // 1 mirrors the picture left to right, 0 not. E_INVALIDARG otherwise.
    virtual HRESULT SetMirror(int mirror) = 0;
    // 1 turns the picture upside down, 0 not. E_INVALIDARG otherwise.
    virtual HRESULT SetOptionB(int enabled) = 0;
    // 1 keeps showing the last frame when frames stop, instead of the idle picture; 0 not.
    // E_INVALIDARG otherwise.
    virtual HRESULT SetOptionC(int enabled) = 0;
    // The event the kit sets, within a second, whenever the number GetApplicationCount gives
    // changes (a reader that is killed included), passed as a 64-bit integer; 0 ends the
    // notifications. The kit holds the event by a counted reference of its own, so the caller
    // may close its handle at any time. E_HANDLE for a value that names no event. Called on the
    // user-interface thread and on the notification thread.
    virtual HRESULT SetNotifyEvent(LONGLONG event) = 0;
    // The number of other programs reading the selected device now; readers in the
    // application's own process (its preview) do not count. E_POINTER for NULL. Called on the
    // user-interface thread and on the notification thread.
    virtual HRESULT GetApplicationCount(int* count) = 0;
    // Writes the current output picture as a 24-bit bottom-up .bmp at path (54 bytes of
    // headers, rows padded to 4 bytes), through a temporary file renamed into place, so a
    // failed write leaves nothing half-written; only a regular file is replaced. E_POINTER for
    // NULL, E_INVALIDARG for "", the file system's failure as HRESULT_FROM_WIN32 otherwise.
    virtual HRESULT SaveSnapshot(LPCWSTR path) = 0;
    // The 24-bit uncompressed .bmp (at most 8192 a side) shown, scaled by the mode, while no
    // frames arrive; "" clears it back to the kit's plain dark picture. A missing file gives
    // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND); a damaged, other-depth, compressed or oversized
    // one, or anything but a regular file, HRESULT_FROM_WIN32(ERROR_INVALID_DATA); either way
    // the idle picture stays as it was.
    virtual HRESULT SetIdleImage(LPCWSTR path) = 0;

protected:
    ~IPellixControl() = default;
};

TW_INTERFACE_ID(IPellixControl, IID_IPellixControl);
