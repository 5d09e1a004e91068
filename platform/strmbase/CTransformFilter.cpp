/*
 * Drives a one-in, one-out transform. Each received sample goes through an output buffer,
 * Transform and delivery. Receive and EndOfStream arrive from the input pin with the receive lock
 * held, and Stop and Pause take the filter lock and then the receive lock, so StartStreaming and
 * StopStreaming never run beside a frame.
 */
#include "platform/strmbase/CTransformFilter.h"

#include "platform/strmbase/CTransformInputPin.h"
#include "platform/strmbase/CTransformOutputPin.h"

CTransformFilter::CTransformFilter(LPCWSTR name, IUnknown* outer, REFCLSID clsid, HRESULT* hr)
    : CBaseFilter(name, outer, &m_filterLock, clsid, hr)
    , m_input(std::make_unique<CTransformInputPin>(L"Transform input pin", this, hr, L"XForm In"))
    , m_output(std::make_unique<CTransformOutputPin>(L"Transform output pin", this, hr, L"XForm Out"))
{
}

CTransformFilter::~CTransformFilter() = default;

CBasePin* CTransformFilter::GetPin(int index)
{
    switch (index) {
    case 0:
        return m_input.get();
    case 1:
        return m_output.get();
    default:
        return nullptr;
    }
}

HRESULT CTransformFilter::Stop()
{
    CAutoLock lock(&m_filterLock);
    if (IsStopped())
        return S_OK;
    // Decommitting first frees a Receive that waits for an output buffer and makes upstream
    // GetBuffer calls return, so the receive lock below is only held for the frame in flight.
    m_input->Inactive();
    if (m_output->IsConnected())
        m_output->Inactive();
    m_state = State_Stopped;
    CAutoLock receiving(&m_receiveLock);
    return StopStreaming();
}

HRESULT CTransformFilter::Pause()
{
    CAutoLock lock(&m_filterLock);
    // Streaming starts only on leaving Stopped with both pins connected, so going from Running to
    // Paused does not call it again. A failing StartStreaming returns before the base Pause, and
    // the filter stays stopped.
    if (IsStopped() && m_input->IsConnected() && m_output->IsConnected()) {
        CAutoLock receiving(&m_receiveLock);
        const HRESULT hr = StartStreaming();
        if (FAILED(hr))
            return hr;
    }
    return CBaseFilter::Pause();
}

HRESULT CTransformFilter::Receive(IMediaSample* sample)
{
    IMediaSample* output = nullptr;
    HRESULT hr = InitializeOutputSample(sample, &output);
    if (FAILED(hr))
        return hr;
    // The output sample is released on every path once it has been obtained, including a failed
    // Transform, so the buffer goes back to its allocator.
    hr = Transform(sample, output);
    if (hr == S_OK)
        hr = m_output->Deliver(output);
    else if (hr == S_FALSE)
        hr = S_OK;
    output->Release();
    return hr;
}

HRESULT CTransformFilter::InitializeOutputSample(IMediaSample* input, IMediaSample** output)
{
    IMediaSample* sample = nullptr;
    const HRESULT hr = m_output->GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
    if (FAILED(hr))
        return hr;
    REFERENCE_TIME start, stop;
    const HRESULT times = input->GetTime(&start, &stop);
    // VFW_S_NO_STOP_TIME still carries a start time, so only the stop time is left unset. Any
    // other result leaves the output times as the buffer came.
    if (times == S_OK)
        sample->SetTime(&start, &stop);
    else if (times == VFW_S_NO_STOP_TIME)
        sample->SetTime(&start, nullptr);
    LONGLONG mediaStart, mediaStop;
    if (input->GetMediaTime(&mediaStart, &mediaStop) == S_OK)
        sample->SetMediaTime(&mediaStart, &mediaStop);
    sample->SetSyncPoint(input->IsSyncPoint() == S_OK);
    sample->SetDiscontinuity(input->IsDiscontinuity() == S_OK);
    sample->SetPreroll(input->IsPreroll() == S_OK);
    *output = sample;
    return S_OK;
}

HRESULT CTransformFilter::EndOfStream()
{
    return m_output->DeliverEndOfStream();
}

HRESULT CTransformFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    // With no downstream connection the segment has nowhere to go and is dropped with success.
    return m_output->IsConnected() ? m_output->DeliverNewSegment(start, stop, rate) : S_OK;
}

HRESULT CTransformFilter::BeginFlush()
{
    return m_output->DeliverBeginFlush();
}

HRESULT CTransformFilter::EndFlush()
{
    return m_output->DeliverEndFlush();
}
