/*
 * Implements the test push source. Its one Stream pin offers a single RGB24 type and sizes buffers
 * to one frame. On the streaming thread it fills, stamps and delivers frames until frameCount is
 * reached. The stream writes its delivery count and last delivery result into the owning filter.
 * It also counts streaming runs under the filter's mutex, so WaitForStreamingEnd can wait on the
 * condition variable until every started run has ended.
 */
#include "tests/support/filters/TestPushSource.h"

#include "tests/support/filters/TestVideo.h"

namespace testfilters {

class TestPushSource::Stream : public CSourceStream {
public:
    Stream(TestPushSource* filter)
        : CSourceStream(L"Test source stream", nullptr, filter, L"Out")
        , m_owner(filter)
        , m_type(
              Rgb24Type(filter->m_options.width, filter->m_options.height, filter->m_options.frameDuration))
    {
    }

    HRESULT CheckMediaType(const CMediaType* type) override { return *type == m_type ? S_OK : S_FALSE; }

    HRESULT GetMediaType(int position, CMediaType* type) override { return OfferedType(position, m_type, type); }

    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override
    {
        props->cBuffers = m_owner->m_options.buffers;
        props->cbBuffer = static_cast<LONG>(m_type.GetSampleSize());
        ALLOCATOR_PROPERTIES actual {};
        const HRESULT hr = allocator->SetProperties(props, &actual);
        if (FAILED(hr))
            return hr;
        // Fails the connection when the allocator grants buffers smaller than one frame, as a
        // StingyAllocator capped below FrameBytes would; a shortfall in the buffer count is not
        // checked.
        return actual.cbBuffer < props->cbBuffer ? E_FAIL : S_OK;
    }

    // [streaming thread]
    HRESULT OnThreadCreate() override
    {
        // Resetting here makes a run after a stop and restart begin again at frame 0.
        m_next = 0;
        // Both run counters change only under the mutex, so the wait predicate always sees a
        // consistent pair.
        std::lock_guard lock(m_owner->m_mutex);
        ++m_owner->m_runsStarted;
        return S_OK;
    }

    // [streaming thread]
    HRESULT OnThreadDestroy() override
    {
        {
            std::lock_guard lock(m_owner->m_mutex);
            ++m_owner->m_runsEnded;
        }
        // Notified after the lock is released; the waiter rechecks the counts under the mutex, so
        // a notification sent before it starts waiting is not lost.
        m_owner->m_streamingEnded.notify_all();
        return S_OK;
    }

    // [streaming thread]
    HRESULT FillBuffer(IMediaSample* sample) override
    {
        const TestSourceOptions& options = m_owner->m_options;
        // A negative frameCount never ends the stream here; S_FALSE tells the base class the
        // stream is over.
        if (options.frameCount >= 0 && m_next >= options.frameCount)
            return S_FALSE;
        const int index = m_next++;
        BYTE* buffer = nullptr;
        sample->GetPointer(&buffer);
        if (options.fill)
            options.fill(index, buffer);
        else
            FillPattern(index, options.width, options.height, buffer);
        sample->SetActualDataLength(FrameBytes(options.width, options.height));
        // With the default duration of 333333, frame 3 runs from 999999 to 1333332.
        REFERENCE_TIME start = index * options.frameDuration;
        REFERENCE_TIME stop = start + options.frameDuration;
        sample->SetTime(&start, &stop);
        LONGLONG mediaStart = index;
        LONGLONG mediaStop = index + 1;
        sample->SetMediaTime(&mediaStart, &mediaStop);
        // With an interval of 2, frames 0, 2 and 4 are sync points; an interval of zero or less
        // marks none.
        sample->SetSyncPoint(options.syncPointInterval > 0 && index % options.syncPointInterval == 0);
        sample->SetDiscontinuity(index == options.discontinuityFrame);
        return S_OK;
    }

    // [streaming thread]
    HRESULT Deliver(IMediaSample* sample) override
    {
        const HRESULT hr = CSourceStream::Deliver(sample);
        // Recorded whatever the result, so a test can see a refused delivery as well as a
        // successful one.
        m_owner->m_lastDeliverResult = hr;
        if (hr == S_OK)
            ++m_owner->m_framesDelivered;
        return hr;
    }

private:
    TestPushSource* m_owner;
    const CMediaType m_type;
    int m_next = 0;
};

TestPushSource::TestPushSource(const TestSourceOptions& options)
    : CSource(L"Test push source", nullptr, CLSID_TestPushSource)
    , m_options(options)
    , m_stream(new Stream(this))
{
}

ComPtr<TestPushSource> TestPushSource::Create(const TestSourceOptions& options)
{
    return ComPtr<TestPushSource>::AddRef(new TestPushSource(options));
}

IPin* TestPushSource::OutputPin()
{
    return m_stream;
}

bool TestPushSource::WaitForStreamingEnd(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // True only when at least one run has started and every started run has ended; a timeout
    // returns false, including when streaming never started.
    return m_streamingEnded.wait_for(
        lock, timeout, [this] { return m_runsStarted > 0 && m_runsEnded == m_runsStarted; });
}

} // namespace testfilters
