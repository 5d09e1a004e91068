/*
 * Helpers that enumerate a filter's pins, find a pin's filter or peer, and list the media types a
 * pin offers. Each one returns references the caller owns through ComPtr. Errors yield an empty
 * result rather than a failure code, and FreePinsOf is built on PinsOf and PeerOf.
 */
#include "platform/dshow/graph/PinQueries.h"

namespace graphserver {

std::vector<ComPtr<IPin>> PinsOf(IBaseFilter* filter, std::optional<PIN_DIRECTION> direction)
{
    std::vector<ComPtr<IPin>> pins;
    ComPtr<IEnumPins> enumerator;
    if (!filter || FAILED(filter->EnumPins(enumerator.Receive())) || !enumerator)
        return pins;
    for (;;) {
        ComPtr<IPin> pin;
        ULONG fetched = 0;
        // S_FALSE at the end of the enumeration, or any error, stops the loop. Pins gathered up to
        // that point are kept.
        if (enumerator->Next(1, pin.Receive(), &fetched) != S_OK || fetched != 1 || !pin)
            break;
        PIN_DIRECTION pinDirection = PINDIR_INPUT;
        // When a direction is asked for, a pin whose direction cannot be read is skipped. Without
        // a direction, every pin is kept and pinDirection is never read.
        if (direction && (FAILED(pin->QueryDirection(&pinDirection)) || pinDirection != *direction))
            continue;
        pins.push_back(std::move(pin));
    }
    return pins;
}

std::vector<ComPtr<IPin>> FreePinsOf(IBaseFilter* filter, PIN_DIRECTION direction)
{
    std::vector<ComPtr<IPin>> pins = PinsOf(filter, direction);
    // A pin counts as connected when ConnectedTo gives a peer.
    std::erase_if(pins, [](const ComPtr<IPin>& pin) { return static_cast<bool>(PeerOf(pin.Get())); });
    return pins;
}

ComPtr<IBaseFilter> FilterOf(IPin* pin)
{
    PIN_INFO info {};
    if (!pin || FAILED(pin->QueryPinInfo(&info)))
        return nullptr;
    // QueryPinInfo returns pFilter with a reference the caller must release. Adopting it hands
    // that reference to the result.
    return ComPtr<IBaseFilter>::Adopt(info.pFilter);
}

ComPtr<IPin> PeerOf(IPin* pin)
{
    ComPtr<IPin> peer;
    if (!pin || FAILED(pin->ConnectedTo(peer.Receive())))
        return nullptr;
    return peer;
}

std::vector<platform::RegisteredPinType> TypesOf(IPin* pin)
{
    std::vector<platform::RegisteredPinType> types;
    ComPtr<IEnumMediaTypes> enumerator;
    if (!pin || FAILED(pin->EnumMediaTypes(enumerator.Receive())) || !enumerator)
        return types;
    for (;;) {
        AM_MEDIA_TYPE* type = nullptr;
        ULONG fetched = 0;
        if (enumerator->Next(1, &type, &fetched) != S_OK || fetched != 1 || !type)
            break;
        // Only the major type and the subtype are kept. DeleteMediaType frees the format block
        // together with the type.
        types.push_back({type->majortype, type->subtype});
        DeleteMediaType(type);
    }
    return types;
}

} // namespace graphserver
