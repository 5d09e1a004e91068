// The device enumerator server's class table.
#include "platform/dshow/devenum/SystemDeviceEnum.h"
#include "platform/strmbase/CFactoryTemplate.h"

#include <iterator>
#include <new>

namespace {

CUnknown* CreateSystemDeviceEnum(IUnknown* outer, HRESULT* hr)
{
    auto* enumerator = new (std::nothrow) platform::SystemDeviceEnum(outer);
    if (!enumerator)
        *hr = E_OUTOFMEMORY;
    return enumerator;
}

} // namespace

CFactoryTemplate g_Templates[] = {
    {L"System Device Enum", &CLSID_SystemDeviceEnum, CreateSystemDeviceEnum, nullptr, nullptr},
};
int g_cTemplates = std::size(g_Templates);
