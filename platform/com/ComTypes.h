/*
 * Defines the exact-width integer, text and handle aliases, the HRESULT and Win32 error constants,
 * and the GUID type with its comparisons. HRESULT is a signed 32-bit value, so a result whose top
 * bit is set is negative. SUCCEEDED and FAILED test only that sign, which is why S_FALSE counts as
 * success. OLECHAR and BSTR are built on wchar_t, whose width is the platform's (4 bytes on
 * Linux), so text sizes differ from 16-bit Windows strings.
 */
#pragma once
// The integer, text and result types of the COM stand-in. Windows widths are kept: LONG and
// HRESULT are 32 bits here although a Linux long is 64.
#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using ULONG = uint32_t;
using LONG = int32_t;
using INT = int32_t;
using BOOL = int32_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using HRESULT = int32_t;
using WCHAR = wchar_t;
using OLECHAR = wchar_t;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using LPOLESTR = wchar_t*;
using LPCOLESTR = const wchar_t*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using PVOID = void*;
using HANDLE = void*;
using HMODULE = void*;
using HINSTANCE = void*;
using HWND = void*;
// A BSTR points at the first character of a length-prefixed wide string (SysAllocString).
using BSTR = wchar_t*;
// Media times in units of 100 ns.
using REFERENCE_TIME = int64_t;

// BOOL values are 32-bit integers; code compares against FALSE, since any nonzero value is true.
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
// A length in characters, not bytes.
inline constexpr int MAX_PATH = 260;

// Reinterprets the 32-bit pattern without changing bits, so 0x80004001 becomes a negative HRESULT
// and FAILED holds for it.
constexpr HRESULT MakeHresult(uint32_t value) { return static_cast<HRESULT>(value); }

// Both S_OK and S_FALSE succeed; callers that care about the difference compare against S_OK.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeHresult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = MakeHresult(0x80004002);
inline constexpr HRESULT E_POINTER = MakeHresult(0x80004003);
inline constexpr HRESULT E_ABORT = MakeHresult(0x80004004);
inline constexpr HRESULT E_FAIL = MakeHresult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = MakeHresult(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = MakeHresult(0x80070005);
inline constexpr HRESULT E_HANDLE = MakeHresult(0x80070006);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHresult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = MakeHresult(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHresult(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHresult(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHresult(0x80040154);
inline constexpr HRESULT REGDB_E_READREGDB = MakeHresult(0x80040150);
inline constexpr HRESULT CO_E_NOTINITIALIZED = MakeHresult(0x800401F0);
inline constexpr HRESULT CO_E_DLLNOTFOUND = MakeHresult(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = MakeHresult(0x800401F9);
inline constexpr HRESULT STG_E_INVALIDFUNCTION = MakeHresult(0x80030001);
inline constexpr HRESULT STG_E_READFAULT = MakeHresult(0x8003001E);
inline constexpr HRESULT STG_E_MEDIUMFULL = MakeHresult(0x80030070);

// Win32 error codes, as the registry calls return them.
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_PATH_NOT_FOUND = 3;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr LONG ERROR_INVALID_DATA = 13;
inline constexpr LONG ERROR_WRITE_FAULT = 29;
inline constexpr LONG ERROR_READ_FAULT = 30;
inline constexpr LONG ERROR_LOCK_VIOLATION = 33;
inline constexpr LONG ERROR_FILE_EXISTS = 80;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr LONG ERROR_MOD_NOT_FOUND = 126;
inline constexpr LONG ERROR_PROC_NOT_FOUND = 127;
inline constexpr LONG ERROR_BAD_PATHNAME = 161;
inline constexpr LONG ERROR_ALREADY_EXISTS = 183;
inline constexpr LONG ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;
inline constexpr LONG ERROR_BADDB = 1009;
inline constexpr LONG ERROR_BADKEY = 1010;
inline constexpr LONG ERROR_KEY_DELETED = 1018;
inline constexpr LONG ERROR_INTERNAL_ERROR = 1359;

// Only the sign matters, so any nonnegative value succeeds, including positive codes other than
// S_FALSE.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// A Win32 error as an HRESULT of the Win32 facility (7); 0 stays S_OK.
constexpr HRESULT HRESULT_FROM_WIN32(LONG error)
{
    // The low 16 bits of the code are kept and combined with the facility and the failure bit;
    // e.g. ERROR_FILE_NOT_FOUND (2) gives 0x80070002 and ERROR_INVALID_DATA (13) gives 0x8007000D.
    // Zero and negative values pass through unchanged, so an HRESULT given by mistake is not
    // wrapped twice.
    return error <= 0 ? static_cast<HRESULT>(error)
                      : MakeHresult((static_cast<uint32_t>(error) & 0xFFFFu) | (7u << 16) | 0x80000000u);
}

// Field order and widths follow the Windows GUID layout: 4, 2, 2 and 8 bytes, 16 in all.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const GUID&;
using REFCLSID = const GUID&;

// Compares field by field instead of with memcmp, so the result never depends on padding bytes.
constexpr bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
constexpr bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
constexpr bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr CLSID CLSID_NULL = GUID_NULL;

// Exported entry points of a shared library (servers' Dll* functions).
#define TW_EXPORT extern "C" __attribute__((visibility("default")))
