// A library that is no server: it lacks DllGetClassObject.
#include "platform/com/ServerExports.h"

TW_EXPORT HRESULT DllCanUnloadNow()
{
    return S_OK;
}
