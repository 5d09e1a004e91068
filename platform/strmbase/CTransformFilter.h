#pragma once
// A filter with one input pin "XForm In" and one output pin "XForm Out" that turns each input
// sample into one output sample. The derived filter decides the types (CheckInputType,
// CheckTransform, GetMediaType), the buffers (DecideBufferSize) and the work (Transform).
//
// Receive runs on the upstream streaming thread under the receive lock; Stop takes the receive
// lock after both pins have gone inactive, so it waits for the frame in flight and never for a
// streaming thread that is blocked on a buffer.
#include "platform/strmbase/CBaseFilter.h"
#include "platform/strmbase/CMediaType.h"

#include <memory>

class CTransformInputPin;
class CTransformOutputPin;

class CTransformFilter : public CBaseFilter {
public:
    CTransformFilter(LPCWSTR name, IUnknown* outer, REFCLSID clsid, HRESULT* hr = nullptr);
    ~CTransformFilter() override;

    int GetPinCount() override { return 2; }
    // 0 is the input pin, 1 the output pin. [any thread]
    CBasePin* GetPin(int index) override;

    // [control thread]
    HRESULT Stop() override;
    HRESULT Pause() override;

    // What the derived filter must say. [control thread]
    virtual HRESULT CheckInputType(const CMediaType* type) = 0;
    virtual HRESULT CheckTransform(const CMediaType* input, const CMediaType* output) = 0;
    virtual HRESULT GetMediaType(int position, CMediaType* type) = 0;
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) = 0;
    // Fills output from input: S_OK delivers it, S_FALSE drops the frame quietly, a failure is
    // given back upstream and the frame is not delivered. [streaming thread]
    virtual HRESULT Transform(IMediaSample* input, IMediaSample* output) = 0;

    // Optional hooks. [control thread]
    virtual HRESULT StartStreaming() { return S_OK; }
    virtual HRESULT StopStreaming() { return S_OK; }
    virtual HRESULT CheckConnect(PIN_DIRECTION, IPin*) { return S_OK; }
    virtual HRESULT BreakConnect(PIN_DIRECTION) { return S_OK; }
    virtual HRESULT CompleteConnect(PIN_DIRECTION, IPin*) { return S_OK; }
    virtual HRESULT SetMediaType(PIN_DIRECTION, const CMediaType*) { return S_OK; }

    // The frame path: an output buffer, its properties from the input, Transform, delivery.
    // [streaming thread, receive lock held]
    virtual HRESULT Receive(IMediaSample* sample);
    // Copies times, media times and the sync point, discontinuity and preroll flags.
    virtual HRESULT InitializeOutputSample(IMediaSample* input, IMediaSample** output);
    // Passed on downstream. [streaming thread]
    virtual HRESULT EndOfStream();
    virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);
    // [control thread]
    virtual HRESULT BeginFlush();
    virtual HRESULT EndFlush();

    CTransformInputPin* InputPin() const { return m_input.get(); }
    CTransformOutputPin* OutputPin() const { return m_output.get(); }
    CCritSec* ReceiveLock() { return &m_receiveLock; }

protected:
    CCritSec m_filterLock;
    // Held while a sample is in Receive; Stop takes it to wait for that sample.
    CCritSec m_receiveLock;
    std::unique_ptr<CTransformInputPin> m_input;
    std::unique_ptr<CTransformOutputPin> m_output;
};
