/*
 * Runs one streaming thread per output pin of a CSource. Active starts StreamingLoop, which gets a
 * buffer, has FillBuffer fill it and delivers it. StopThread, reached from Inactive or the
 * destructor, raises m_stopRequested under m_stopMutex, wakes WaitUntil through m_stopSignal,
 * decommits the allocator and joins.
 */
#include "platform/strmbase/CSourceStream.h"

#include "platform/strmbase/CSource.h"

CSourceStream::CSourceStream(LPCWSTR objectName, HRESULT* hr, CSource* filter, LPCWSTR pinName)
    : CBaseOutputPin(objectName, filter, filter->StateLock(), hr, pinName)
    , m_source(filter)
{
    filter->AddPin(this);
}

CSourceStream::~CSourceStream()
{
    // A std::thread that is still joinable when destroyed terminates the process, so the thread is
    // joined here.
    StopThread();
}

HRESULT CSourceStream::Active()
{
    const HRESULT hr = CBaseOutputPin::Active();
    if (FAILED(hr))
        return hr;
    // A running thread is kept. The flag is cleared first so that the stop which ended the last
    // run does not end this one at once.
    if (!m_thread.joinable()) {
        m_stopRequested = false;
        m_thread = std::thread(&CSourceStream::StreamingLoop, this);
    }
    return S_OK;
}

HRESULT CSourceStream::Inactive()
{
    StopThread();
    return CBaseOutputPin::Inactive();
}

void CSourceStream::StopThread()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_stopMutex);
        m_stopRequested = true;
    }
    m_stopSignal.notify_all();
    if (m_allocator)
        m_allocator->Decommit();
    m_thread.join();
}

bool CSourceStream::WaitUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(m_stopMutex);
    // wait_until gives the predicate's value. A stop request makes it true, so false is returned;
    // reaching the deadline with no request returns true.
    return !m_stopSignal.wait_until(lock, deadline, [this] { return m_stopRequested.load(); });
}

void CSourceStream::StreamingLoop()
{
    HRESULT hr = OnThreadCreate();
    while (SUCCEEDED(hr) && !m_stopRequested.load()) {
        IMediaSample* sample = nullptr;
        hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
        if (FAILED(hr))
            break; // decommitted: the filter is stopping
        hr = FillBuffer(sample);
        if (hr == S_OK) {
            hr = Deliver(sample);
            sample->Release();
            // Downstream refuses further samples (stopping, flushing or failing).
            if (hr != S_OK)
                break;
            continue;
        }
        sample->Release();
        if (hr == S_FALSE) {
            DeliverEndOfStream();
        } else {
            m_source->NotifyEvent(EC_ERRORABORT, hr, 0);
            DeliverEndOfStream();
        }
        break;
    }
    // This runs on every exit, including when OnThreadCreate failed and no frame was made.
    OnThreadDestroy();
}
