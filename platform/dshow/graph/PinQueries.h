#pragma once
// Small questions the graph asks of pins and filters, each answered with owned references.
#include "platform/dshow/Filters.h"
#include "platform/dshow/graph/FilterData.h"

#include <optional>
#include <vector>

namespace graphserver {

// The filter's pins in its own order; only those of direction when one is given.
std::vector<ComPtr<IPin>> PinsOf(IBaseFilter* filter, std::optional<PIN_DIRECTION> direction = std::nullopt);
// The filter's pins of that direction that are not connected.
std::vector<ComPtr<IPin>> FreePinsOf(IBaseFilter* filter, PIN_DIRECTION direction);
// The filter the pin belongs to, or empty.
ComPtr<IBaseFilter> FilterOf(IPin* pin);
// The pin's peer, or empty when it is not connected.
ComPtr<IPin> PeerOf(IPin* pin);
// The major types and subtypes the pin offers.
std::vector<platform::RegisteredPinType> TypesOf(IPin* pin);

} // namespace graphserver
