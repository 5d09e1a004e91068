// COM initialisation, counted per thread. Nothing here depends on it: objects may be
// created on any thread; the count only answers S_OK or S_FALSE as callers expect.
#include "platform/com/ComApi.h"

namespace {

thread_local unsigned initializations = 0;

} // namespace

HRESULT CoInitializeEx(void*, DWORD)
{
    return initializations++ == 0 ? S_OK : S_FALSE;
}

HRESULT CoInitialize(void* reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize()
{
    if (initializations > 0)
        --initializations;
}
