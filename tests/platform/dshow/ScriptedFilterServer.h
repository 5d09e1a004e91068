#pragma once
// The classes of the scripted-filter test server, which intelligent connect creates through
// COM: each is a ScriptedFilter named as below.
#include "platform/com/ComTypes.h"

// "Converter": input RGB32, output RGB24.
inline constexpr CLSID CLSID_TestConverter {
    0x6a0f4c10, 0x2b7e, 0x4d3a, {0x91, 0x5c, 0x0e, 0x83, 0x47, 0x21, 0xd0, 0x01}};
// "Trap": the same pins as the converter; registered with a merit intelligent connect must skip.
inline constexpr CLSID CLSID_TestTrap {
    0x6a0f4c10, 0x2b7e, 0x4d3a, {0x91, 0x5c, 0x0e, 0x83, 0x47, 0x21, 0xd0, 0x02}};
// "Renderer": input RGB24, no output.
inline constexpr CLSID CLSID_TestRenderer {
    0x6a0f4c10, 0x2b7e, 0x4d3a, {0x91, 0x5c, 0x0e, 0x83, 0x47, 0x21, 0xd0, 0x03}};
