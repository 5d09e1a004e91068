#pragma once
// Enumerates a filter's pins as they were when the enumerator was made. Holds a reference on
// the filter. [any thread, one at a time]
#include "platform/dshow/Filters.h"
#include "platform/strmbase/CUnknown.h"

#include <vector>

class CBaseFilter;

class CEnumPins : public CUnknown, public IEnumPins {
public:
    explicit CEnumPins(CBaseFilter* filter);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // fetched may be NULL only when count is 1.
    HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumPins** clone) override;

private:
    CEnumPins(const CEnumPins& other);

    std::vector<ComPtr<IPin>> m_pins;
    size_t m_position = 0;
};
