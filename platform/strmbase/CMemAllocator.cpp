/*
 * Hands out a fixed set of samples carved from one aligned block. SetProperties records the sizes
 * and Commit carves the block on first use after a change. GetBuffer takes samples from the free
 * list, and ReleaseBuffer, called by a sample's last release, puts them back. One mutex guards the
 * state, and the condition variable wakes GetBuffer waiters on each return and on Decommit.
 */
#include "platform/strmbase/CMemAllocator.h"

#include "platform/dshow/DshowResults.h"

#include <algorithm>
#include <cstdint>
#include <new>

CMemAllocator::CMemAllocator(LPCWSTR name, IUnknown* outer, HRESULT* hr)
    : CUnknown(name, outer, hr)
{
}

CMemAllocator::~CMemAllocator() = default;

CUnknown* CMemAllocator::CreateInstance(IUnknown* outer, HRESULT* hr)
{
    auto* allocator = new (std::nothrow) CMemAllocator(L"CMemAllocator", outer, hr);
    if (!allocator && hr)
        *hr = E_OUTOFMEMORY;
    return allocator;
}

HRESULT CMemAllocator::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IMemAllocator)
        return GetInterface(static_cast<IMemAllocator*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CMemAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual)
{
    if (!request || !actual)
        return E_POINTER;
    if (request->cBuffers < 0 || request->cbBuffer < 0 || request->cbPrefix < 0)
        return E_INVALIDARG;
    const LONG align = request->cbAlign;
    // Power-of-two test: 16 & 15 is 0 and passes, while 12 & 11 is 8 and is refused; zero and
    // negative values are refused first.
    if (align <= 0 || (align & (align - 1)) != 0)
        return VFW_E_BADALIGN;
    std::lock_guard lock(m_mutex);
    if (m_committed)
        return VFW_E_ALREADY_COMMITTED;
    if (m_outstanding > 0)
        return VFW_E_BUFFERS_OUTSTANDING;
    m_props = *request;
    m_props.cBuffers = std::max<LONG>(1, request->cBuffers);
    m_propsSet = true;
    // Makes the next Commit carve new samples for the new sizes.
    m_allocated = false;
    *actual = m_props;
    return S_OK;
}

HRESULT CMemAllocator::GetProperties(ALLOCATOR_PROPERTIES* props)
{
    if (!props)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    *props = m_props;
    return S_OK;
}

HRESULT CMemAllocator::Commit()
{
    std::lock_guard lock(m_mutex);
    if (!m_propsSet)
        return VFW_E_SIZENOTSET;
    // Memory stays allocated across Decommit, so a Commit without a new SetProperties reuses the
    // same samples.
    if (!m_allocated)
        AllocateSamples();
    m_committed = true;
    return S_OK;
}

HRESULT CMemAllocator::Decommit()
{
    {
        std::lock_guard lock(m_mutex);
        m_committed = false;
    }
    // Notified after the lock is released; each waiter in GetBuffer then sees m_committed false
    // and returns VFW_E_NOT_COMMITTED.
    m_sampleFreed.notify_all();
    return S_OK;
}

HRESULT CMemAllocator::GetBuffer(
    IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags)
{
    if (!sample)
        return E_POINTER;
    *sample = nullptr;
    CMediaSample* taken;
    {
        std::unique_lock lock(m_mutex);
        // With AM_GBF_NOWAIT, an empty free list gives VFW_E_TIMEOUT only while committed; when
        // decommitted, the check below gives VFW_E_NOT_COMMITTED instead.
        if (flags & AM_GBF_NOWAIT) {
            if (m_committed && m_free.empty())
                return VFW_E_TIMEOUT;
        } else {
            m_sampleFreed.wait(lock, [this] { return !m_committed || !m_free.empty(); });
        }
        if (!m_committed)
            return VFW_E_NOT_COMMITTED;
        taken = m_free.back();
        m_free.pop_back();
        ++m_outstanding;
        taken->ResetForReuse();
    }
    // An outstanding sample keeps its allocator alive.
    GetOwner()->AddRef();
    if (start)
        taken->SetTime(start, stop);
    *sample = taken;
    return S_OK;
}

HRESULT CMemAllocator::ReleaseBuffer(IMediaSample* sample)
{
    if (!sample)
        return E_POINTER;
    {
        std::lock_guard lock(m_mutex);
        // Only samples this allocator made are accepted; any other pointer gives E_INVALIDARG
        // without touching the count.
        auto owned = std::find_if(m_samples.begin(), m_samples.end(),
            [sample](const auto& candidate) { return candidate.get() == sample; });
        if (owned == m_samples.end())
            return E_INVALIDARG;
        m_free.push_back(owned->get());
        --m_outstanding;
    }
    m_sampleFreed.notify_one();
    // Balances the AddRef in GetBuffer, and runs outside the lock because it can be the
    // allocator's last reference.
    GetOwner()->Release();
    return S_OK;
}

void CMemAllocator::AllocateSamples()
{
    const size_t align = static_cast<size_t>(m_props.cbAlign);
    const size_t prefix = static_cast<size_t>(m_props.cbPrefix);
    // Each slot holds the prefix and the buffer, rounded up to the alignment: prefix 8, cbBuffer
    // 100 and align 16 give (8 + 100 + 15) / 16 * 16 = 112, so every later buffer stays aligned.
    const size_t stride = (prefix + static_cast<size_t>(m_props.cbBuffer) + align - 1) / align * align;
    // Each buffer starts aligned, its prefix in front of it.
    m_memory = std::make_unique<BYTE[]>(prefix + stride * static_cast<size_t>(m_props.cBuffers) + align);
    const auto address = reinterpret_cast<uintptr_t>(m_memory.get() + prefix);
    // Moves the first buffer up to the next aligned address. An address 5 past a 16-byte boundary
    // gets 11 bytes, and one already aligned gets (16 - 0) % 16 = 0; the extra align bytes in the
    // block cover this shift.
    BYTE* first = m_memory.get() + prefix + (align - address % align) % align;
    m_samples.clear();
    m_free.clear();
    for (LONG i = 0; i < m_props.cBuffers; ++i) {
        m_samples.push_back(std::make_unique<CMediaSample>(this, first + i * stride, m_props.cbBuffer));
        m_free.push_back(m_samples.back().get());
    }
    m_allocated = true;
}
