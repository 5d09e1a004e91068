#pragma once
// A fake video input device for tests of device enumeration, served by FakeDeviceServer.
// How its IKsPropertySet answers QuerySupported for the kit's property set is read from the
// "KsAnswer" value of its property bag:
//   "kit"   S_OK with the get and set flags (a kit virtual camera)
//   "false" S_FALSE, the set flag given all the same
//   "get"   S_OK with the get flag alone
//   absent  no IKsPropertySet at all
//   "refuse" Load fails, so the device cannot be bound.
// Save writes back every value Load read, so a test sees what the moniker handed over.
#include "platform/com/ComTypes.h"

inline constexpr CLSID CLSID_FakeDevice {
    0x6b2f41d0, 0x93a4, 0x4c57, {0xb8, 0x1e, 0x7f, 0x30, 0x55, 0xc2, 0x19, 0xa1}};
inline constexpr const wchar_t* kKsAnswerProperty = L"KsAnswer";
