#pragma once
// The converter filters' classes, one per row of the kernel table (FormatConverters): the
// class identifier, the name the filter is registered under and the input subtype it takes.
#include "platform/dshow/MediaTypes.h"

namespace platform {

struct ConverterClass {
    // The FormatConverter row the filter runs.
    const char* format;
    CLSID clsid;
    const wchar_t* name;
    GUID inputSubtype;
};

inline constexpr ConverterClass kConverterClasses[] = {
    {"YUY2", {0x7d0b3a10, 0x5c2e, 0x4f61, {0x9a, 0x47, 0x21, 0x6e, 0x0c, 0x8b, 0x3d, 0x01}},
        L"YUY2 to RGB24 Converter", MEDIASUBTYPE_YUY2},
    {"MJPG", {0x7d0b3a10, 0x5c2e, 0x4f61, {0x9a, 0x47, 0x21, 0x6e, 0x0c, 0x8b, 0x3d, 0x02}},
        L"MJPG to RGB24 Decoder", MEDIASUBTYPE_MJPG},
    {"RGB32", {0x7d0b3a10, 0x5c2e, 0x4f61, {0x9a, 0x47, 0x21, 0x6e, 0x0c, 0x8b, 0x3d, 0x03}},
        L"RGB32 to RGB24 Converter", MEDIASUBTYPE_RGB32},
    {"NV12", {0x7d0b3a10, 0x5c2e, 0x4f61, {0x9a, 0x47, 0x21, 0x6e, 0x0c, 0x8b, 0x3d, 0x04}},
        L"NV12 to RGB24 Converter", MEDIASUBTYPE_NV12},
    {"I420", {0x7d0b3a10, 0x5c2e, 0x4f61, {0x9a, 0x47, 0x21, 0x6e, 0x0c, 0x8b, 0x3d, 0x05}},
        L"I420 to RGB24 Converter", MEDIASUBTYPE_I420},
};

} // namespace platform
