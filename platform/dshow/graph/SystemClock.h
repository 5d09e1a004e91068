#pragma once
// The graph's reference clock: the system's monotonic clock in units of 100 ns.
#include "platform/dshow/Filters.h"
#include "platform/dshow/graph/ServerObject.h"

namespace graphserver {

class SystemClock final : public IReferenceClock, private ServerObject {
public:
    // Any thread.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return AddReference(); }
    ULONG Release() override { return ReleaseReference(); }
    HRESULT GetTime(REFERENCE_TIME* time) override;
};

} // namespace graphserver
