#pragma once
// The benchmarks' replaying camera (RecordedCameraServer.cpp): its class and the name its
// device is installed under.
#include "platform/com/ComTypes.h"

inline constexpr CLSID CLSID_RecordedCamera {
    0x7d0e4b52, 0x1c3a, 0x4f0e, {0x9b, 0x61, 0x2e, 0x84, 0xa7, 0x3d, 0x55, 0x10}};
inline constexpr const wchar_t* kRecordedCameraName = L"Tarnwick Recorded Camera";
