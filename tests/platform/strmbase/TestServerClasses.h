#pragma once
// The classes of the test server and of the fake filter mapper, shared with the tests.
#include "platform/com/ComTypes.h"

inline constexpr CLSID CLSID_ServedFilter {
    0x5e7f1a10, 0x2b3c, 0x4d5e, {0x8f, 0x90, 0xa1, 0xb2, 0xc3, 0xd4, 0xe5, 0x01}};
inline constexpr CLSID CLSID_ServedObject {
    0x5e7f1a10, 0x2b3c, 0x4d5e, {0x8f, 0x90, 0xa1, 0xb2, 0xc3, 0xd4, 0xe5, 0x02}};
inline constexpr const wchar_t* kServedFilterName = L"Served Filter";
inline constexpr const wchar_t* kServedObjectName = L"Served Object";
inline constexpr const wchar_t* kServedFilterMapperName = L"Served Filter)";

// Where the fake filter mapper keeps what it was told: one key per filter under this key of
// HKEY_CURRENT_USER, with the values "Name", "Merit", "Pins" and "PinTypes" and "Mapper"
// (1 or 2, the generation that registered it).
inline constexpr const wchar_t* kFakeMapperRoot = L"Software\\FakeFilterMapper";
