#pragma once
// A property bag holding texts, as monikers hand out for a device's or filter's storage.
#include "platform/com/PropertyBag.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace platform {

// A new bag (one reference, for the caller, in *bag) holding each name with its text as a
// VT_BSTR; the first failure to store one is returned and *bag stays NULL. [any thread]
HRESULT CreateTextPropertyBag(
    std::initializer_list<std::pair<LPCOLESTR, std::wstring>> texts, IPropertyBag** bag);

} // namespace platform
