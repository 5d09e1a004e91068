/*
 * Builds a pin enumerator from a snapshot of the filter's pins, each held by its own reference;
 * null GetPin results are left out.
 */
#include "platform/strmbase/CEnumPins.h"

#include "platform/strmbase/CBasePin.h"

namespace {

CEnumPins::List PinsOf(CBaseFilter* filter)
{
    CEnumPins::List pins;
    const int count = filter->GetPinCount();
    for (int i = 0; i < count; ++i)
        if (CBasePin* pin = filter->GetPin(i))
            pins.push_back(ComPtr<IPin>::AddRef(pin));
    return pins;
}

} // namespace

CEnumPins::CEnumPins(CBaseFilter* filter)
    : CEnumReferences(PinsOf(filter))
{
}
