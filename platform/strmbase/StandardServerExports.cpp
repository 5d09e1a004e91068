// The registration entry points of a server built on the base classes, forwarding to them; with
// the three of StandardClassObjectExports.cpp they are the five a server exports, and the server
// itself defines only its class table (g_Templates, g_cTemplates).
#include "platform/com/ServerExports.h"
#include "platform/strmbase/AMovieDllRegisterServer2.h"

TW_EXPORT HRESULT DllRegisterServer()
{
    return AMovieDllRegisterServer2(TRUE);
}

TW_EXPORT HRESULT DllUnregisterServer()
{
    return AMovieDllRegisterServer2(FALSE);
}
