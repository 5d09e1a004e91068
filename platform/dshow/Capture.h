/*
 * Declares the capture-side COM interfaces as pure virtual structs, each with its IID, plus the
 * system device enumerator's CLSID. It also declares the stream capability structure and the
 * property numbers and flags for cameras and video processing. Devices are listed by category
 * through the enumerator. A pin's formats are read through IAMStreamConfig. Camera and image
 * settings are read and written by property number.
 */
#pragma once
// Capture devices: the system device enumerator, stream configuration, camera and video
// processing properties, and property sets.
#include "platform/dshow/Filters.h"

// Only declared, since it is used through pointers alone.
struct IEnumMoniker;

inline constexpr IID IID_ICreateDevEnum{0x93a618ac, 0x6579, 0x4e3a, {0xa0, 0xc0, 0x84, 0x98, 0x7c, 0x69, 0x69, 0x0a}};
inline constexpr IID IID_IKsPropertySet{0x284697e4, 0x373c, 0x4146, {0x83, 0x04, 0x55, 0x46, 0xb4, 0x6e, 0x44, 0x18}};
inline constexpr IID IID_IAMStreamConfig{0xf6ae9b15, 0x2f95, 0x4b4b, {0x97, 0x91, 0x25, 0x38, 0xf1, 0x5b, 0xe0, 0xcb}};
inline constexpr IID IID_IAMCameraControl{0x3b1fa85c, 0xa0c4, 0x49c6, {0xa7, 0xee, 0xca, 0xe9, 0xbd, 0x6a, 0xce, 0xdf}};
inline constexpr IID IID_IAMVideoProcAmp{0x7aa28e58, 0xbf9f, 0x4941, {0x91, 0xd5, 0x9e, 0x80, 0xf8, 0xf4, 0x0d, 0x81}};
inline constexpr CLSID CLSID_SystemDeviceEnum{0x9eef5827, 0x8ea7, 0x45cb, {0x84, 0x08, 0x2b, 0x20, 0x37, 0x74, 0xde, 0x53}};

struct ICreateDevEnum : IUnknown {
    // S_FALSE and *result = NULL when the category has no device.
    virtual HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** result, DWORD flags) = 0;
};
TW_INTERFACE_ID(ICreateDevEnum, IID_ICreateDevEnum);

// Bits of the support word that QuerySupported returns; a property that can be both read and
// written reports 3.
inline constexpr DWORD KSPROPERTY_SUPPORT_GET = 1;
// A property set, or a property of a known set, that the object does not offer.
inline constexpr HRESULT E_PROP_SET_UNSUPPORTED = HRESULT_FROM_WIN32(1170);
inline constexpr HRESULT E_PROP_ID_UNSUPPORTED = HRESULT_FROM_WIN32(1168);
inline constexpr DWORD KSPROPERTY_SUPPORT_SET = 2;

// Set and Get address a property by its set GUID and id, with an optional instance buffer ahead of
// the data buffer. Get reports the number of bytes it wrote in returned.
struct IKsPropertySet : IUnknown {
    virtual HRESULT Set(REFGUID set, DWORD id, void* instance, DWORD instanceBytes, void* data, DWORD dataBytes) = 0;
    virtual HRESULT Get(REFGUID set, DWORD id, void* instance, DWORD instanceBytes, void* data, DWORD dataBytes,
                        DWORD* returned) = 0;
    virtual HRESULT QuerySupported(REFGUID set, DWORD id, DWORD* support) = 0;
};
TW_INTERFACE_ID(IKsPropertySet, IID_IKsPropertySet);

// Width in cx, height in cy.
struct SIZE {
    LONG cx;
    LONG cy;
};

// What a capture pin can deliver for one media type: 128 bytes.
struct VIDEO_STREAM_CONFIG_CAPS {
    // The format type of the media type this entry describes.
    GUID guid;
    ULONG VideoStandard;
    SIZE InputSize;
    SIZE MinCroppingSize;
    SIZE MaxCroppingSize;
    int CropGranularityX;
    int CropGranularityY;
    int CropAlignX;
    int CropAlignY;
    SIZE MinOutputSize;
    SIZE MaxOutputSize;
    int OutputGranularityX;
    int OutputGranularityY;
    int StretchTapsX;
    int StretchTapsY;
    int ShrinkTapsX;
    int ShrinkTapsY;
    // Frame intervals in 100-nanosecond units: 333333 is about 30 frames per second.
    LONGLONG MinFrameInterval;
    LONGLONG MaxFrameInterval;
    LONG MinBitsPerSecond;
    LONG MaxBitsPerSecond;
};
// The layout must match what GetStreamCaps writes into its caps bytes. With 4-byte LONG, four
// bytes of padding put MinFrameInterval at byte 104, and the total comes to 128.
static_assert(sizeof(VIDEO_STREAM_CONFIG_CAPS) == 128);

struct IAMStreamConfig : IUnknown {
    virtual HRESULT SetFormat(AM_MEDIA_TYPE* type) = 0;
    // The caller owns the media type that is returned.
    virtual HRESULT GetFormat(AM_MEDIA_TYPE** type) = 0;
    // size: the bytes of one capability structure (sizeof VIDEO_STREAM_CONFIG_CAPS).
    virtual HRESULT GetNumberOfCapabilities(int* count, int* size) = 0;
    // S_FALSE past the last index.
    virtual HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) = 0;
};
TW_INTERFACE_ID(IAMStreamConfig, IID_IAMStreamConfig);

// Property numbers, passed as LONG to IAMCameraControl.
enum CameraControlProperty {
    CameraControl_Pan = 0,
    CameraControl_Tilt = 1,
    CameraControl_Roll = 2,
    CameraControl_Zoom = 3,
    CameraControl_Exposure = 4,
    CameraControl_Iris = 5,
    CameraControl_Focus = 6,
};
// Passed in Set's flags and reported by Get: Auto lets the device adjust the value itself, and
// Manual holds the value that was given.
inline constexpr LONG CameraControl_Flags_Auto = 1;
inline constexpr LONG CameraControl_Flags_Manual = 2;

struct IAMCameraControl : IUnknown {
    // capsFlags reports which of the Auto and Manual flags the property accepts.
    virtual HRESULT GetRange(LONG property, LONG* minimum, LONG* maximum, LONG* step, LONG* defaultValue,
                             LONG* capsFlags) = 0;
    virtual HRESULT Set(LONG property, LONG value, LONG flags) = 0;
    virtual HRESULT Get(LONG property, LONG* value, LONG* flags) = 0;
};
TW_INTERFACE_ID(IAMCameraControl, IID_IAMCameraControl);

// Property numbers for IAMVideoProcAmp, which has the same GetRange, Set and Get shape as camera
// control.
enum VideoProcAmpProperty {
    VideoProcAmp_Brightness = 0,
    VideoProcAmp_Contrast = 1,
    VideoProcAmp_Hue = 2,
    VideoProcAmp_Saturation = 3,
    VideoProcAmp_Sharpness = 4,
    VideoProcAmp_Gamma = 5,
    VideoProcAmp_ColorEnable = 6,
    VideoProcAmp_WhiteBalance = 7,
    VideoProcAmp_BacklightCompensation = 8,
    VideoProcAmp_Gain = 9,
};
inline constexpr LONG VideoProcAmp_Flags_Auto = 1;
inline constexpr LONG VideoProcAmp_Flags_Manual = 2;

struct IAMVideoProcAmp : IUnknown {
    virtual HRESULT GetRange(LONG property, LONG* minimum, LONG* maximum, LONG* step, LONG* defaultValue,
                             LONG* capsFlags) = 0;
    virtual HRESULT Set(LONG property, LONG value, LONG flags) = 0;
    virtual HRESULT Get(LONG property, LONG* value, LONG* flags) = 0;
};
TW_INTERFACE_ID(IAMVideoProcAmp, IID_IAMVideoProcAmp);
