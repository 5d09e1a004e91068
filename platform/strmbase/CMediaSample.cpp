/*
 * The reference count drives a sample's return to its allocator. GetBuffer hands the sample out
 * through ResetForReuse with one reference, and the Release that reaches zero restores the
 * sample's own buffer and calls CMemAllocator::ReleaseBuffer instead of deleting it. Lend swaps in
 * borrowed memory until that release. The other methods store and report the frame's times, flags,
 * data length and a copy of its media type.
 */
#include "platform/strmbase/CMediaSample.h"

#include "platform/dshow/DshowResults.h"
#include "platform/strmbase/CMemAllocator.h"

CMediaSample::CMediaSample(CMemAllocator* allocator, BYTE* buffer, LONG size)
    : m_allocator(allocator)
    , m_ownBuffer(buffer)
    , m_ownSize(size)
    , m_buffer(buffer)
    , m_size(size)
    , m_actual(size)
{
}

CMediaSample::~CMediaSample()
{
    DeleteMediaType(m_mediaType);
}

HRESULT CMediaSample::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IMediaSample || riid == IID_IUnknown) {
        *ppv = static_cast<IMediaSample*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CMediaSample::AddRef()
{
    // A relaxed increment is enough here; the acq_rel decrement in Release orders the last user's
    // writes before the sample goes back.
    return m_cRef.fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONG CMediaSample::Release()
{
    const ULONG remaining = m_cRef.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0) {
        // Lent memory goes back before the sample does, so whoever takes the sample next finds
        // it free.
        m_lentKeeper.reset();
        m_buffer = m_ownBuffer;
        m_size = m_ownSize;
        m_allocator->ReleaseBuffer(this);
    }
    return remaining;
}

void CMediaSample::Lend(BYTE* buffer, LONG size, std::shared_ptr<const void> keeper)
{
    m_buffer = buffer;
    m_size = size;
    m_actual = size;
    m_lentKeeper = std::move(keeper);
}

HRESULT CMediaSample::GetPointer(BYTE** buffer)
{
    if (!buffer)
        return E_POINTER;
    *buffer = m_buffer;
    return S_OK;
}

HRESULT CMediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop)
{
    if (!start || !stop)
        return E_POINTER;
    if (!m_hasStart)
        return VFW_E_SAMPLE_TIME_NOT_SET;
    *start = m_start;
    if (!m_hasStop) {
        *stop = m_start + 1;
        return VFW_S_NO_STOP_TIME;
    }
    *stop = m_stop;
    return S_OK;
}

HRESULT CMediaSample::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop)
{
    m_hasStart = start != nullptr;
    // A stop without a start is dropped, and a null start clears both times.
    m_hasStop = start && stop;
    m_start = start ? *start : 0;
    m_stop = m_hasStop ? *stop : 0;
    return S_OK;
}

HRESULT CMediaSample::SetSyncPoint(BOOL sync)
{
    m_syncPoint = sync != FALSE;
    return S_OK;
}

HRESULT CMediaSample::SetPreroll(BOOL preroll)
{
    m_preroll = preroll != FALSE;
    return S_OK;
}

HRESULT CMediaSample::SetActualDataLength(LONG length)
{
    // The length must fit the current buffer, which is the lent one after Lend: with m_size 4096,
    // a length of 4096 is accepted and 4097 gives VFW_E_BUFFER_OVERFLOW.
    if (length < 0 || length > m_size)
        return VFW_E_BUFFER_OVERFLOW;
    m_actual = length;
    return S_OK;
}

HRESULT CMediaSample::GetMediaType(AM_MEDIA_TYPE** type)
{
    if (!type)
        return E_POINTER;
    if (!m_mediaType) {
        *type = nullptr;
        return S_FALSE;
    }
    *type = CreateMediaType(m_mediaType);
    return *type ? S_OK : E_OUTOFMEMORY;
}

HRESULT CMediaSample::SetMediaType(AM_MEDIA_TYPE* type)
{
    AM_MEDIA_TYPE* copy = nullptr;
    if (type) {
        // The copy is made before the old type is freed, so a failed copy leaves the old type in
        // place.
        copy = CreateMediaType(type);
        if (!copy)
            return E_OUTOFMEMORY;
    }
    DeleteMediaType(m_mediaType);
    m_mediaType = copy;
    return S_OK;
}

HRESULT CMediaSample::SetDiscontinuity(BOOL discontinuity)
{
    m_discontinuity = discontinuity != FALSE;
    return S_OK;
}

HRESULT CMediaSample::GetMediaTime(LONGLONG* start, LONGLONG* stop)
{
    if (!start || !stop)
        return E_POINTER;
    if (!m_hasMediaTime)
        return VFW_E_MEDIA_TIME_NOT_SET;
    *start = m_mediaStart;
    *stop = m_mediaStop;
    return S_OK;
}

HRESULT CMediaSample::SetMediaTime(LONGLONG* start, LONGLONG* stop)
{
    // A null start clears the media time whatever stop is; a start without a stop gives E_POINTER
    // and changes nothing.
    if (!start) {
        m_hasMediaTime = false;
        return S_OK;
    }
    if (!stop)
        return E_POINTER;
    m_hasMediaTime = true;
    m_mediaStart = *start;
    m_mediaStop = *stop;
    return S_OK;
}

void CMediaSample::ResetForReuse()
{
    m_hasStart = m_hasStop = m_hasMediaTime = false;
    m_syncPoint = m_preroll = m_discontinuity = false;
    DeleteMediaType(m_mediaType);
    m_mediaType = nullptr;
    m_actual = m_size;
    // The count is set, not incremented, because GetBuffer calls this only on a sample from the
    // free list, whose count is zero.
    m_cRef.store(1, std::memory_order_relaxed);
}
