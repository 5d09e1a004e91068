#pragma once
// The kit's classes beside the renderer (whose identifier the application knows from
// PellixControl.h), and the name of its device.
#include "platform/com/ComTypes.h"

// The source behind the kit's devices in the video-input category; its moniker's property bag
// names the device ("FriendlyName"). Created without a bag, it reads "Virtual Camera".
inline constexpr CLSID CLSID_VirtualCameraSource {
    0x6A0B7E2D, 0x3F41, 0x4C8E, {0x9B, 0x5A, 0x1D, 0x7C, 0x20, 0xE4, 0x6F, 0x93}};

inline constexpr const wchar_t* kVirtualCameraName = L"Virtual Camera";
// The picture offered before the application sets one.
inline constexpr int kDefaultOutputWidth = 640;
inline constexpr int kDefaultOutputHeight = 480;
inline constexpr int kDefaultFramesPerSecond = 25;
