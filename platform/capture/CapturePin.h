#pragma once
// The "Capture" output pin of a capture source: it offers every format of the device as a
// media type, answers IAMStreamConfig over them, and hands the frames its filter's producer
// makes to the connected input pin while the filter runs.
#include "platform/capture/CaptureFormats.h"
#include "platform/dshow/Capture.h"
#include "platform/strmbase/CBaseOutputPin.h"

#include <functional>
#include <vector>

namespace platform {

// What makes the frames: the device's own streaming thread, or a generator. Both calls come
// on the control thread with the filter lock held.
class CaptureProducer {
public:
    // Starts frames of format, which the producer hands to CapturePin::DeliverFrame from its
    // own thread. A failure (a device another program holds) fails the filter's Pause.
    virtual HRESULT StartProducing(const CaptureFormat& format) = 0;
    // Ends the thread; returns once no DeliverFrame runs any more.
    virtual void StopProducing() = 0;

protected:
    ~CaptureProducer() = default;
};

class CapturePin final : public CBaseOutputPin, public IAMStreamConfig {
public:
    // filter owns the pin and outlives it, producer likewise.
    CapturePin(CBaseFilter* filter, CCritSec* lock, CaptureProducer& producer, HRESULT* hr);

    // The pin's formats, in the device's order but with each size's fastest first
    // (OrderFastestFirstPerSize). [control thread, before any connection]
    void SetFormats(std::vector<CaptureFormat> formats);

    // IUnknown through the pin; IAMStreamConfig beside IPin. [any thread]
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return CBasePin::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return CBasePin::AddRef(); }
    ULONG Release() override { return CBasePin::Release(); }
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // Negotiation: every format until SetFormat chose one, then that one alone.
    // [control thread]
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
    // Commit the allocator, then start the producer; stop in the opposite order, so a
    // producer waiting for a buffer wakes. [control thread, filter lock held]
    HRESULT Active() override;
    HRESULT Inactive() override;

    // IAMStreamConfig. SetFormat takes a type matching one of the formats (NULL returns to
    // offering them all); on a connected pin the peer must accept it and the graph
    // reconnects. [control thread]
    HRESULT SetFormat(AM_MEDIA_TYPE* type) override;
    HRESULT GetFormat(AM_MEDIA_TYPE** type) override;
    HRESULT GetNumberOfCapabilities(int* count, int* size) override;
    HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override;

    // Writes one frame into a sample through write, which gives the bytes written (0 drops
    // the frame), stamps it with captureTime (monotonic clock, 100 ns units) as stream time
    // and delivers it. Frames are dropped while the filter is paused. [producer thread]
    using FrameWriter = std::function<size_t(BYTE* buffer, size_t capacity)>;
    HRESULT DeliverFrame(const FrameWriter& write, REFERENCE_TIME captureTime);

private:
    const CaptureFormat* FindFormat(const AM_MEDIA_TYPE& type) const;

    CaptureProducer& m_producer;
    std::vector<CaptureFormat> m_formats;
    int m_chosen = -1; // the format SetFormat chose, or -1
    // Fixed while the producer runs.
    CaptureFormat m_streaming;
    bool m_stampTimes = false;
};

} // namespace platform
