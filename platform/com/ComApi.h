#pragma once
// The COM runtime: initialisation, object creation through in-process servers, task memory,
// BSTRs and GUID text.
#include "platform/com/Unknown.h"

inline constexpr IID IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;
};
TW_INTERFACE_ID(IClassFactory, IID_IClassFactory);

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

// Counted per thread; S_FALSE when the thread was initialised already.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();

// Finds the server under HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, loads it (calling its
// DllMain on attach), and asks its class factory. REGDB_E_CLASSNOTREG for an unknown class,
// CO_E_DLLNOTFOUND / CO_E_ERRORINDLL when the library cannot be loaded or lacks its exports.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID riid, void** ppv);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv);
// Unloads (DllMain detach, dlclose) every loaded server whose DllCanUnloadNow gives S_OK.
void CoFreeUnusedLibraries();

void* CoTaskMemAlloc(size_t bytes);
void* CoTaskMemRealloc(void* block, size_t bytes);
void CoTaskMemFree(void* block);

BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

// "{8B498501-1218-11CF-ADC4-00A0D100041B}": 39 characters with the terminator. Gives the
// characters written, terminator included, or 0 when the buffer is too small.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int capacity);
// Parses the braced form; CO_E_CLASSSTRING-like E_INVALIDARG for anything else.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);

template <class T>
HRESULT CoCreateInstance(REFCLSID clsid, ComPtr<T>& out)
{
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, InterfaceId<T>::value, out.ReceiveVoid());
}
