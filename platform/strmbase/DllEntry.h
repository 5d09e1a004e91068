#pragma once
// What a server's exported entry points forward to. A server built on these classes defines
// g_Templates and g_cTemplates and exports:
//   DllMain           -> DllEntryPoint
//   DllGetClassObject -> AMovieDllGetClassObject
//   DllCanUnloadNow   -> AMovieDllCanUnloadNow
//   DllRegisterServer / DllUnregisterServer -> AMovieDllRegisterServer2(TRUE / FALSE)
#include "platform/com/ServerExports.h"
#include "platform/strmbase/CFactoryTemplate.h"

// The module handle given to DllEntryPoint on attach.
extern HINSTANCE g_hInst;

// On attach keeps the module handle and calls each template's initialisation function with
// TRUE; on detach calls them with FALSE. Gives TRUE. [the loading thread]
BOOL DllEntryPoint(HINSTANCE instance, DWORD reason, LPVOID reserved);
// A CClassFactory for a class of g_Templates. Only IUnknown and IClassFactory are answered
// (E_NOINTERFACE); CLASS_E_CLASSNOTAVAILABLE for a class not in the table. [any thread]
HRESULT AMovieDllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
// S_FALSE while an object of the server lives or a server lock is held, else S_OK. [any thread]
HRESULT AMovieDllCanUnloadNow();
