#pragma once
// An allocator that grants at most a given number of bytes per buffer, whatever is asked: for
// testing how output pins handle an allocator that gives less than they need.
#include "platform/strmbase/CMemAllocator.h"

namespace testfilters {

class StingyAllocator : public CMemAllocator {
public:
    explicit StingyAllocator(LONG maxBufferBytes);

    HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;

private:
    LONG m_maxBufferBytes;
};

} // namespace testfilters
