/*
 * A reference clock whose GetTime reads std::chrono::steady_clock and converts the reading to
 * 100-nanosecond units. The interface query adds IReferenceClock to what CUnknown answers.
 */
#include "platform/dshow/graph/SystemClock.h"

#include <chrono>

namespace graphserver {

SystemClock::SystemClock()
    : CUnknown(L"System clock", nullptr)
{
}

HRESULT SystemClock::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IReferenceClock)
        return GetInterface(static_cast<IReferenceClock*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT SystemClock::GetTime(REFERENCE_TIME* time)
{
    // steady_clock's epoch is unspecified, so only differences between readings mean anything.
    // duration_cast truncates: 1234 ns becomes 12 units.
    if (!time)
        return E_POINTER;
    using Units = std::chrono::duration<REFERENCE_TIME, std::ratio<1, 10'000'000>>;
    *time = std::chrono::duration_cast<Units>(std::chrono::steady_clock::now().time_since_epoch()).count();
    return S_OK;
}

} // namespace graphserver
