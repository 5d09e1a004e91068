/*
 * Implements the capture output pin over the format list that SetFormats installs. Negotiation and
 * IAMStreamConfig read that list, and m_chosen narrows it to one entry after SetFormat. Active
 * copies the connected format into m_streaming and starts the producer, whose thread then calls
 * DeliverFrame. DeliverFrame reads m_streaming and m_stampTimes without the lock. Inactive
 * decommits the allocator before it stops the producer.
 */
#include "platform/capture/CapturePin.h"

#include "platform/capture/CaptureMediaTypes.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/Graph.h"

#include <algorithm>

namespace platform {

namespace {

// Enough for the downstream filters to hold one frame while the next is captured.
constexpr LONG kBuffers = 3;

} // namespace

CapturePin::CapturePin(CBaseFilter* filter, CCritSec* lock, CaptureProducer& producer, HRESULT* hr)
    : CBaseOutputPin(L"Capture pin", filter, lock, hr, L"Capture")
    , m_producer(producer)
{
}

void CapturePin::SetFormats(std::vector<CaptureFormat> formats)
{
    CAutoLock lock(m_lock);
    m_formats = std::move(formats);
    OrderFastestFirstPerSize(m_formats);
    // An index chosen in the previous list would point at the wrong entry, so the choice is
    // cleared.
    m_chosen = -1;
}

HRESULT CapturePin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IAMStreamConfig)
        return GetInterface(static_cast<IAMStreamConfig*>(this), ppv);
    return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

// Returns the first match; because each size's fastest format comes first, a type that names no
// interval resolves to the fastest format of its size.
const CaptureFormat* CapturePin::FindFormat(const AM_MEDIA_TYPE& type) const
{
    for (const CaptureFormat& format : m_formats)
        if (TypeMatchesFormat(type, format))
            return &format;
    return nullptr;
}

HRESULT CapturePin::CheckMediaType(const CMediaType* type)
{
    if (!type)
        return E_POINTER;
    if (m_chosen >= 0)
        return TypeMatchesFormat(*type, m_formats[static_cast<size_t>(m_chosen)]) ? S_OK
                                                                                  : VFW_E_TYPE_NOT_ACCEPTED;
    return FindFormat(*type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CapturePin::GetMediaType(int position, CMediaType* type)
{
    if (!type)
        return E_POINTER;
    if (position < 0)
        return E_INVALIDARG;
    if (m_chosen >= 0) {
        if (position > 0)
            return VFW_S_NO_MORE_ITEMS;
        *type = CaptureMediaType(m_formats[static_cast<size_t>(m_chosen)]);
        return S_OK;
    }
    if (static_cast<size_t>(position) >= m_formats.size())
        return VFW_S_NO_MORE_ITEMS;
    *type = CaptureMediaType(m_formats[static_cast<size_t>(position)]);
    return S_OK;
}

HRESULT CapturePin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props)
{
    const CaptureFormat* format = FindFormat(m_mt);
    if (!format)
        return VFW_E_TYPE_NOT_ACCEPTED;
    // The downstream request is kept if it asks for more than three buffers.
    props->cBuffers = std::max(props->cBuffers, kBuffers);
    props->cbBuffer = static_cast<LONG>(std::min<uint32_t>(CaptureFrameBytes(*format), 0x7fffffff));
    ALLOCATOR_PROPERTIES actual {};
    const HRESULT hr = allocator->SetProperties(props, &actual);
    if (FAILED(hr))
        return hr;
    // An allocator that settles on smaller buffers than a frame needs fails the connection.
    return actual.cbBuffer < props->cbBuffer ? E_FAIL : S_OK;
}

HRESULT CapturePin::Active()
{
    const CaptureFormat* format = FindFormat(m_mt);
    if (!format)
        return VFW_E_NOT_CONNECTED;
    HRESULT hr = CBaseOutputPin::Active();
    if (FAILED(hr))
        return hr;
    m_streaming = *format;
    ComPtr<IReferenceClock> clock;
    // Without a reference clock, samples go out unstamped, because DeliverFrame checks
    // m_stampTimes.
    m_filter->GetSyncSource(clock.Receive());
    m_stampTimes = static_cast<bool>(clock);
    hr = m_producer.StartProducing(m_streaming);
    // Undoes the base Active, so the allocator is not left committed when the producer fails to
    // start.
    if (FAILED(hr))
        CBaseOutputPin::Inactive();
    return hr;
}

HRESULT CapturePin::Inactive()
{
    // Decommitting first makes a producer blocked in GetDeliveryBuffer return with a failure, so
    // StopProducing can end its thread.
    const HRESULT hr = CBaseOutputPin::Inactive();
    m_producer.StopProducing();
    return hr;
}

HRESULT CapturePin::DeliverFrame(const FrameWriter& write, REFERENCE_TIME captureTime)
{
    if (m_filter->State() != State_Running)
        return S_FALSE;
    IMediaSample* sample = nullptr;
    HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
    if (FAILED(hr))
        return hr; // decommitted: the pin is stopping
    // Adopt takes over the reference GetDeliveryBuffer returned, so the sample is released on
    // every return path below.
    ComPtr<IMediaSample> held = ComPtr<IMediaSample>::Adopt(sample);
    BYTE* buffer = nullptr;
    hr = sample->GetPointer(&buffer);
    if (FAILED(hr))
        return hr;
    const size_t written = write(buffer, static_cast<size_t>(sample->GetSize()));
    // A writer that reports more bytes than the buffer holds is treated like a dropped frame.
    if (written == 0 || written > static_cast<size_t>(sample->GetSize()))
        return S_FALSE;
    sample->SetActualDataLength(static_cast<LONG>(written));
    sample->SetSyncPoint(TRUE);
    if (m_stampTimes) {
        // For example, captureTime 50,000,000 with StreamStart 40,000,000 at 1/30 gives start
        // 10,000,000 and stop 10,333,333; an unknown interval makes stop equal start.
        REFERENCE_TIME start = captureTime - m_filter->StreamStart();
        REFERENCE_TIME stop = start + m_streaming.averageTimePerFrame;
        sample->SetTime(&start, &stop);
    }
    return Deliver(sample);
}

HRESULT CapturePin::SetFormat(AM_MEDIA_TYPE* type)
{
    CAutoLock lock(m_lock);
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    if (!type) {
        m_chosen = -1;
        return S_OK;
    }
    const CaptureFormat* format = FindFormat(*type);
    if (!format)
        return VFW_E_INVALIDMEDIATYPE;
    const CMediaType chosen = CaptureMediaType(*format);
    // The peer is asked before m_chosen changes, so a refused type leaves the earlier choice in
    // place.
    if (IsConnected() && GetConnected()->QueryAccept(&chosen) != S_OK)
        return VFW_E_INVALIDMEDIATYPE;
    // format points into m_formats, so the pointer difference is its index.
    m_chosen = static_cast<int>(format - m_formats.data());
    if (IsConnected() && m_filter->Graph())
        return m_filter->Graph()->Reconnect(this);
    return S_OK;
}

HRESULT CapturePin::GetFormat(AM_MEDIA_TYPE** type)
{
    if (!type)
        return E_POINTER;
    CAutoLock lock(m_lock);
    *type = nullptr;
    CMediaType current;
    // A connected pin reports its connection type; otherwise it reports the chosen format, or the
    // first format when none is chosen.
    if (IsConnected())
        current = m_mt;
    else if (m_chosen >= 0 || !m_formats.empty())
        current = CaptureMediaType(m_formats[static_cast<size_t>(std::max(m_chosen, 0))]);
    else
        return VFW_E_NOT_CONNECTED;
    *type = CreateMediaType(&current);
    return *type ? S_OK : E_OUTOFMEMORY;
}

HRESULT CapturePin::GetNumberOfCapabilities(int* count, int* size)
{
    if (!count || !size)
        return E_POINTER;
    CAutoLock lock(m_lock);
    *count = static_cast<int>(m_formats.size());
    *size = sizeof(VIDEO_STREAM_CONFIG_CAPS);
    return S_OK;
}

HRESULT CapturePin::GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps)
{
    if (!type || !caps)
        return E_POINTER;
    CAutoLock lock(m_lock);
    *type = nullptr;
    if (index < 0)
        return E_INVALIDARG;
    // An index past the end returns S_FALSE with *type left null.
    if (static_cast<size_t>(index) >= m_formats.size())
        return S_FALSE;
    const CaptureFormat& format = m_formats[static_cast<size_t>(index)];
    const CMediaType offered = CaptureMediaType(format);
    *type = CreateMediaType(&offered);
    if (!*type)
        return E_OUTOFMEMORY;
    const VIDEO_STREAM_CONFIG_CAPS record = CaptureStreamCaps(format);
    // caps must hold the size GetNumberOfCapabilities reported; the record is copied byte for
    // byte.
    std::copy_n(reinterpret_cast<const BYTE*>(&record), sizeof(record), caps);
    return S_OK;
}

} // namespace platform
