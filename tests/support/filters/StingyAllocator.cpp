/*
 * A memory allocator that lowers any requested buffer size to its limit before the standard
 * allocator applies the request. Upstream thus receives smaller buffers than it asked for.
 */
#include "tests/support/filters/StingyAllocator.h"

#include <algorithm>

namespace testfilters {

StingyAllocator::StingyAllocator(LONG maxBufferBytes)
    : CMemAllocator(L"StingyAllocator", nullptr)
    , m_maxBufferBytes(maxBufferBytes)
{
}

HRESULT StingyAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual)
{
    if (!request)
        return E_POINTER;
    ALLOCATOR_PROPERTIES capped = *request;
    // A request for 921600 bytes under a limit of 65536 is set as 65536, and smaller requests pass
    // unchanged.
    capped.cbBuffer = std::min(capped.cbBuffer, m_maxBufferBytes);
    return CMemAllocator::SetProperties(&capped, actual);
}

} // namespace testfilters
