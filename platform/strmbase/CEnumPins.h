#pragma once
// Enumerates a filter's pins as they were when the enumerator was made. Holds a reference on
// each pin, so on the filter. [any thread, one at a time]
#include "platform/dshow/Filters.h"
#include "platform/strmbase/CEnumReferences.h"

class CBaseFilter;

class CEnumPins : public CEnumReferences<IEnumPins, IPin> {
public:
    explicit CEnumPins(CBaseFilter* filter);
};
