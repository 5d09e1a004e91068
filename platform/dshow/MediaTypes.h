#pragma once
// Media types: the description a pin connection agrees on, and the video format blocks.
#include "platform/com/Unknown.h"
#include "platform/user/WinUser.h"

// The usual layout for subtypes named by a four-character code ("YUY2", "MJPG", ...).
constexpr GUID FourccSubtype(char a, char b, char c, char d)
{
    const uint32_t fourcc = static_cast<uint8_t>(a) | static_cast<uint8_t>(b) << 8 | static_cast<uint8_t>(c) << 16
        | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
    return {fourcc, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

inline constexpr GUID MEDIATYPE_Video{0xa0184f3b, 0x3887, 0x41bf, {0xb0, 0x2c, 0xb9, 0xfe, 0x17, 0x59, 0x98, 0xe1}};
inline constexpr GUID MEDIASUBTYPE_NULL = GUID_NULL;
inline constexpr GUID MEDIASUBTYPE_RGB24{0x958dc816, 0x1fe7, 0x45ee, {0xbb, 0x21, 0x8f, 0xd1, 0xb5, 0x3e, 0x03, 0xf4}};
inline constexpr GUID MEDIASUBTYPE_RGB32{0xcc8a5a79, 0xe684, 0x4738, {0x88, 0x31, 0xde, 0x48, 0x41, 0xf9, 0x8b, 0x92}};
inline constexpr GUID MEDIASUBTYPE_YUY2 = FourccSubtype('Y', 'U', 'Y', '2');
inline constexpr GUID MEDIASUBTYPE_MJPG = FourccSubtype('M', 'J', 'P', 'G');
inline constexpr GUID MEDIASUBTYPE_NV12 = FourccSubtype('N', 'V', '1', '2');
inline constexpr GUID MEDIASUBTYPE_I420 = FourccSubtype('I', '4', '2', '0');
inline constexpr GUID FORMAT_VideoInfo{0x2616c7c5, 0xde38, 0x44e9, {0xa8, 0x69, 0xe7, 0x8e, 0x49, 0xa9, 0xe3, 0xf9}};
inline constexpr GUID FORMAT_None{0xeae78a27, 0x59be, 0x401c, {0xbe, 0x83, 0x3b, 0x71, 0x72, 0xd5, 0x8c, 0x12}};

inline constexpr DWORD BI_RGB = 0;


struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // Positive: bottom-up rows; negative: top-down.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct VIDEOINFOHEADER {
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    REFERENCE_TIME AvgTimePerFrame;
    BITMAPINFOHEADER bmiHeader;
};

struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples;
    BOOL bTemporalCompression;
    ULONG lSampleSize;
    GUID formattype;
    IUnknown* pUnk;
    ULONG cbFormat;
    // Allocated with CoTaskMemAlloc.
    BYTE* pbFormat;
};

// The media-type helpers every filter uses. Format blocks live in task memory.
// Frees the format block and the pUnk reference, leaving the structure itself.
void FreeMediaType(AM_MEDIA_TYPE& type);
// Frees a type allocated with CreateMediaType (task memory) and its format block.
void DeleteMediaType(AM_MEDIA_TYPE* type);
// Deep copy into target (whose old contents are not freed). E_OUTOFMEMORY when the format
// block cannot be allocated (target then has no format block).
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source);
// A deep copy in task memory, or NULL.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source);
// Same major type, subtype and format type and the same format bytes.
bool MediaTypesEqual(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b);
// The VIDEOINFOHEADER of a type, or NULL when the format type is not FORMAT_VideoInfo or the
// block is missing or shorter than a VIDEOINFOHEADER.
const VIDEOINFOHEADER* VideoInfoOf(const AM_MEDIA_TYPE& type);
