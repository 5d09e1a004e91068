#pragma once
// The test server's class and interface, shared by the server library and the tests.
#include "platform/com/Unknown.h"

inline constexpr CLSID CLSID_TestObject {
    0x5d1c6e2a, 0x7b3f, 0x4c8e, {0x9a, 0x01, 0x3e, 0x55, 0x20, 0xb7, 0x41, 0x6c}};
inline constexpr IID IID_ITestObject {
    0x5d1c6e2b, 0x7b3f, 0x4c8e, {0x9a, 0x01, 0x3e, 0x55, 0x20, 0xb7, 0x41, 0x6c}};

struct ITestObject : IUnknown {
    virtual int Answer() = 0;
};
TW_INTERFACE_ID(ITestObject, IID_ITestObject);

// The server appends "attach" and "detach" lines to this file in the state directory.
inline constexpr const char* kTestServerLog = "test-server.log";
