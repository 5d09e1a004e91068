/*
 * Wraps CMemAllocator::GetBuffer. Once the base class hands out a sample, the reserver is asked,
 * under m_reserverLock, for channel memory, and the sample borrows that memory when it is large
 * enough. Detach clears the reserver under the same lock, so no reservation starts after Detach
 * returns.
 */
#include "kit/ChannelAllocator.h"

namespace kit {

ChannelAllocator::ChannelAllocator(FrameReserver* reserver)
    : CMemAllocator(L"Channel allocator", nullptr)
    , m_reserver(reserver)
{
}

HRESULT ChannelAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags)
{
    const HRESULT hr = CMemAllocator::GetBuffer(sample, start, stop, flags);
    // Any other code, success codes included, passes through without consulting the reserver.
    if (hr != S_OK)
        return hr;
    std::lock_guard lock(m_reserverLock);
    if (!m_reserver)
        return S_OK;
    BYTE* bytes = nullptr;
    LONG size = 0;
    std::shared_ptr<const void> keeper = m_reserver->ReserveFrame(&bytes, &size);
    // Memory smaller than the sample's own goes back at once, as the keeper goes.
    if (keeper && size >= (*sample)->GetSize())
        static_cast<CMediaSample*>(*sample)->Lend(bytes, size, std::move(keeper));
    return S_OK;
}

void ChannelAllocator::Detach()
{
    std::lock_guard lock(m_reserverLock);
    m_reserver = nullptr;
}

} // namespace kit
