/*
 * Binds the device's moniker to a property bag and reads "FriendlyName" from it as a BSTR, giving
 * empty text when the bind, the read or the type fails.
 */
#include "app/DeviceFriendlyName.h"

#include "platform/com/ComApi.h"
#include "platform/com/PropertyBag.h"

#include <cwchar>

std::wstring ReadFriendlyName(IMoniker* moniker)
{
    ComPtr<IPropertyBag> bag;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.ReceiveVoid())) || !bag)
        return {};
    VARIANT value;
    VariantInit(&value);
    std::wstring name;
    // A bag answering with another type is not read as text.
    if (SUCCEEDED(bag->Read(L"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal)
        name.assign(value.bstrVal, wcsnlen(value.bstrVal, SysStringLen(value.bstrVal)));
    VariantClear(&value);
    return name;
}
