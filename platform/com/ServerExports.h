#pragma once
// The entry points every in-process server exports with C linkage, and the pointer types the
// runtime looks them up as. A server defines them with TW_EXPORT.
#include "platform/com/ComTypes.h"

inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;
inline constexpr DWORD DLL_THREAD_ATTACH = 2;
inline constexpr DWORD DLL_THREAD_DETACH = 3;

// Called once after loading (DLL_PROCESS_ATTACH) and once before unloading
// (DLL_PROCESS_DETACH); module is the handle dlopen gave. FALSE on attach refuses the load.
TW_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
TW_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
// S_OK when no object or lock of the server is alive, so it may be unloaded; else S_FALSE.
TW_EXPORT HRESULT DllCanUnloadNow();
TW_EXPORT HRESULT DllRegisterServer();
TW_EXPORT HRESULT DllUnregisterServer();

using DllMainFunction = BOOL (*)(HINSTANCE, DWORD, LPVOID);
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();
using DllUnregisterServerFunction = HRESULT (*)();
