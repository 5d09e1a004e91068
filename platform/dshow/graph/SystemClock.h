#pragma once
// The graph's reference clock: the system's monotonic clock in units of 100 ns.
#include "platform/dshow/Filters.h"
#include "platform/strmbase/CUnknown.h"

namespace graphserver {

class SystemClock final : public CUnknown, public IReferenceClock {
public:
    SystemClock();

    // Any thread.
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    HRESULT GetTime(REFERENCE_TIME* time) override;
};

} // namespace graphserver
