/*
 * A renderer whose single input pin passes each received sample to the filter. The filter copies
 * the sample's bytes, times and flags into a list under m_mutex and wakes any waiting test thread
 * through m_changed. Ends of stream, flushes and new segments are logged in the same way. Options
 * fixed at creation decide the accepted and offered types, a capped allocator, whether samples are
 * held and what Receive returns. The streaming thread writes this state and the test thread reads
 * it; m_mutex guards every recorded member.
 */
#include "tests/support/filters/RecordingSink.h"

#include "tests/support/filters/StingyAllocator.h"
#include "tests/support/filters/TestVideo.h"

#include <algorithm>
#include <sstream>

namespace testfilters {

namespace {

// The default acceptance is video with subtype RGB24 and a VIDEOINFOHEADER of 24 bits per pixel.
bool IsRgb24Video(const CMediaType& type)
{
    const VIDEOINFOHEADER* info = VideoInfoOf(type);
    return type.majortype == MEDIATYPE_Video && type.subtype == MEDIASUBTYPE_RGB24 && info
        && info->bmiHeader.biBitCount == 24;
}

} // namespace

class RecordingSink::Pin : public CBaseInputPin {
public:
    // The pin uses the filter's lock and options, both owned by the filter, which in turn owns
    // this pin through m_pin.
    explicit Pin(RecordingSink* filter)
        : CBaseInputPin(L"Recording sink pin", filter, &filter->m_filterLock, nullptr, L"In")
        , m_owner(filter)
    {
    }

    HRESULT CheckMediaType(const CMediaType* type) override
    {
        const auto& accepts = m_owner->m_options.accepts;
        // S_FALSE turns the type down without reporting an error.
        return (accepts ? accepts(*type) : IsRgb24Video(*type)) ? S_OK : S_FALSE;
    }

    HRESULT GetMediaType(int position, CMediaType* type) override
    {
        return OfferedType(position, m_owner->m_options.preferredTypes, type);
    }

    HRESULT GetAllocator(IMemAllocator** allocator) override
    {
        const LONG cap = m_owner->m_options.maxBufferBytes;
        // A negative cap leaves allocator negotiation to the base class.
        if (cap < 0)
            return CBaseInputPin::GetAllocator(allocator);
        if (!allocator)
            return E_POINTER;
        CAutoLock lock(m_lock);
        // The allocator is created once, on the first request, under the pin's lock. Every later
        // call hands out the same allocator through GetInterface, which adds a reference.
        if (!m_allocator)
            m_allocator = ComPtr<IMemAllocator>::AddRef(new StingyAllocator(cap));
        return GetInterface(m_allocator.Get(), reinterpret_cast<void**>(allocator));
    }

    // A capped pin works with its own allocator only, so upstream cannot fall back to another.
    HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override
    {
        if (m_owner->m_options.maxBufferBytes >= 0) {
            CAutoLock lock(m_lock);
            // When capped, any allocator other than the pin's own is refused, including one
            // offered before GetAllocator was ever called.
            if (!m_allocator || allocator != m_allocator.Get())
                return E_FAIL;
        }
        return CBaseInputPin::NotifyAllocator(allocator, readOnly);
    }

    // [streaming thread]
    HRESULT Receive(IMediaSample* sample) override
    {
        // The base Receive checks that the pin is streaming and takes in any type change. Only a
        // sample it accepts with S_OK is recorded.
        const HRESULT hr = CBaseInputPin::Receive(sample);
        if (hr != S_OK)
            return hr;
        m_owner->Record(sample);
        // Because this is returned after recording, a test can make upstream see S_FALSE or an
        // error for a sample that is already counted.
        return m_owner->m_options.receiveResult;
    }

    // [streaming thread]
    HRESULT EndOfStream() override
    {
        // An end of stream that arrives while the pin is not streaming is refused and not counted.
        const HRESULT hr = CheckStreaming();
        if (hr == S_OK)
            m_owner->RecordEndOfStream();
        return hr;
    }

    HRESULT BeginFlush() override
    {
        // The flush is logged before the base call, so the log keeps the order of the calls even
        // if the base call fails.
        m_owner->RecordStreamControl("BeginFlush");
        return CBaseInputPin::BeginFlush();
    }
    HRESULT EndFlush() override
    {
        m_owner->RecordStreamControl("EndFlush");
        return CBaseInputPin::EndFlush();
    }
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override
    {
        std::ostringstream text;
        // Start 0, stop 10000000 and rate 1 are logged as "NewSegment 0 10000000 1".
        text << "NewSegment " << start << ' ' << stop << ' ' << rate;
        m_owner->RecordStreamControl(text.str());
        return CBaseInputPin::NewSegment(start, stop, rate);
    }

private:
    RecordingSink* m_owner;
};

RecordingSink::RecordingSink(RecordingSinkOptions options)
    : CBaseFilter(L"Recording sink", nullptr, &m_filterLock, CLSID_RecordingSink)
    , m_options(std::move(options))
    , m_pin(std::make_unique<Pin>(this))
{
}

RecordingSink::~RecordingSink()
{
    // Held sample references are dropped so that their buffers go back to the upstream allocator
    // before the filter is gone.
    ReleaseHeldSamples();
}

ComPtr<RecordingSink> RecordingSink::Create(RecordingSinkOptions options)
{
    return ComPtr<RecordingSink>::AddRef(new RecordingSink(std::move(options)));
}

CBasePin* RecordingSink::GetPin(int index)
{
    // Index 0 is the only pin, matching a GetPinCount of 1.
    return index == 0 ? m_pin.get() : nullptr;
}

IPin* RecordingSink::InputPin()
{
    return m_pin.get();
}

void RecordingSink::Record(IMediaSample* sample)
{
    ReceivedSample record {};
    // The arrival time is stamped before the copy, so it reflects when the sample came rather than
    // when copying ended.
    record.received = std::chrono::steady_clock::now();
    BYTE* buffer = nullptr;
    sample->GetPointer(&buffer);
    const LONG length = sample->GetActualDataLength();
    // recordBytes caps the copy: a length of 1000 with recordBytes 16 records 16 bytes, and -1
    // records all 1000.
    record.bytes.assign(buffer,
        buffer + (m_options.recordBytes >= 0 ? std::min(length, m_options.recordBytes) : length));
    // The result codes are kept, so a test can tell a sample with no times from one whose times
    // are zero.
    record.timeResult = sample->GetTime(&record.start, &record.stop);
    record.mediaTimeResult = sample->GetMediaTime(&record.mediaStart, &record.mediaStop);
    record.syncPoint = sample->IsSyncPoint() == S_OK;
    record.preroll = sample->IsPreroll() == S_OK;
    record.discontinuity = sample->IsDiscontinuity() == S_OK;
    AM_MEDIA_TYPE* changed = nullptr;
    // GetMediaType gives S_OK only when the type changed. The copy made here is owned by the
    // record, and the returned type is freed.
    if (sample->GetMediaType(&changed) == S_OK && changed) {
        record.mediaType = CMediaType(*changed);
        DeleteMediaType(changed);
    }
    {
        std::lock_guard lock(m_mutex);
        m_samples.push_back(std::move(record));
        if (m_options.holdSamples)
            m_held.push_back(ComPtr<IMediaSample>::AddRef(sample));
    }
    // Waiters are notified after the lock is released, so a woken waiter does not block on m_mutex
    // again.
    m_changed.notify_all();
}

void RecordingSink::RecordEndOfStream()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_endOfStreams;
    }
    m_changed.notify_all();
}

void RecordingSink::RecordStreamControl(std::string what)
{
    std::lock_guard lock(m_mutex);
    // No notification is sent, because no method waits on stream controls.
    m_streamControls.push_back(std::move(what));
}

std::vector<std::string> RecordingSink::StreamControls() const
{
    std::lock_guard lock(m_mutex);
    return m_streamControls;
}

std::vector<ReceivedSample> RecordingSink::Samples() const
{
    std::lock_guard lock(m_mutex);
    return m_samples;
}

size_t RecordingSink::SampleCount() const
{
    std::lock_guard lock(m_mutex);
    return m_samples.size();
}

int RecordingSink::EndOfStreamCount() const
{
    std::lock_guard lock(m_mutex);
    return m_endOfStreams;
}

CMediaType RecordingSink::ConnectionType()
{
    // The filter lock keeps the connection from changing while its type is read.
    CAutoLock lock(&m_filterLock);
    return m_pin->IsConnected() ? m_pin->CurrentMediaType() : CMediaType();
}

bool RecordingSink::WaitForSamples(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // The predicate form rides out spurious wakeups and returns false if the count is still short
    // at timeout. count is a total over the sink's life, not a count since the last call.
    return m_changed.wait_for(lock, timeout, [&] { return m_samples.size() >= count; });
}

bool RecordingSink::WaitForEndOfStream(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_endOfStreams >= count; });
}

void RecordingSink::ReleaseHeldSamples()
{
    std::vector<ComPtr<IMediaSample>> held;
    {
        std::lock_guard lock(m_mutex);
        // The references are swapped out under the lock and released when held goes out of scope
        // after unlocking. A Release that runs allocator code therefore does not run it under
        // m_mutex.
        held.swap(m_held);
    }
}

} // namespace testfilters
