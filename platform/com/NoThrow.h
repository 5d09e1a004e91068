#pragma once
// No exception crosses a COM boundary: every entry point of the runtime and of a server, and
// every class factory, runs its work through one of these. A failed allocation becomes
// E_OUTOFMEMORY (ERROR_NOT_ENOUGH_MEMORY where the result is a Win32 error code), anything else
// E_FAIL (ERROR_INTERNAL_ERROR).
#include "platform/com/ComTypes.h"

#include <new>

namespace platform {

template <class Body> HRESULT HresultOf(Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

template <class Body> LONG Win32ResultOf(Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        return ERROR_INTERNAL_ERROR;
    }
}

} // namespace platform
