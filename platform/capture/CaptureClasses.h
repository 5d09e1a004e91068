#pragma once
// The capture source classes and how a device moniker tells a new instance which device it
// is: the device enumerator binds a moniker by creating the class and handing it the
// device's property bag through IPersistPropertyBag::Load.
#include "platform/com/ComTypes.h"

// A V4L2 webcam; its bag holds "DevicePath" (VT_BSTR, e.g. "/dev/video0") and "FriendlyName".
inline constexpr CLSID CLSID_V4l2CaptureSource {
    0x5f13c226, 0x53bc, 0x47b6, {0x8a, 0x5b, 0xc6, 0xba, 0xfc, 0x6c, 0x6e, 0xbf}};
// The software test camera; its bag holds "DescriptionFile" (VT_BSTR, a path) and
// "FriendlyName". Registered in the video-input category with those values under its
// instance key.
inline constexpr CLSID CLSID_TestCamera {
    0x392abf8d, 0xf988, 0x45dd, {0x80, 0xb9, 0x35, 0xf4, 0xe6, 0x3f, 0xb9, 0xf3}};

inline constexpr const wchar_t* kDevicePathProperty = L"DevicePath";
inline constexpr const wchar_t* kDescriptionFileProperty = L"DescriptionFile";
