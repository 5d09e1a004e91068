#pragma once
// An output pin that delivers samples to an IMemInputPin. On connection it settles the
// allocator: the input pin's own when it has one that takes our buffer sizes, else a
// CMemAllocator of ours; DecideBufferSize sets the sizes either way.
#include "platform/strmbase/CBasePin.h"

class CBaseOutputPin : public CBasePin {
public:
    CBaseOutputPin(LPCWSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* hr, LPCWSTR pinName);
    ~CBaseOutputPin() override;

    // Sets the allocator's buffer count and sizes; props arrive with the input pin's
    // requirements (alignment at least 1). [control thread]
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) = 0;
    // [control thread]
    virtual HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator);

    HRESULT CheckConnect(IPin* pin) override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT BreakConnect() override;
    // Commit and decommit the allocator. [control thread]
    HRESULT Active() override;
    HRESULT Inactive() override;

    // An empty sample of the allocator; waits for one unless flags say otherwise.
    // [streaming thread]
    virtual HRESULT GetDeliveryBuffer(
        IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags);
    // Hands a sample to the connected input pin; its result comes back. [streaming thread]
    virtual HRESULT Deliver(IMediaSample* sample);
    virtual HRESULT DeliverEndOfStream();
    virtual HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);
    // [control thread]
    virtual HRESULT DeliverBeginFlush();
    virtual HRESULT DeliverEndFlush();

    // Output pins receive none of these: E_UNEXPECTED.
    HRESULT EndOfStream() override { return E_UNEXPECTED; }
    HRESULT BeginFlush() override { return E_UNEXPECTED; }
    HRESULT EndFlush() override { return E_UNEXPECTED; }

    IMemAllocator* Allocator() const { return m_allocator.Get(); }

protected:
    // A CMemAllocator of ours, sized by DecideBufferSize and offered to pin; readOnly tells pin
    // it may not write the samples. [control thread]
    HRESULT DecideOwnAllocator(IMemInputPin* pin, IMemAllocator** allocator, BOOL readOnly);

    ComPtr<IMemAllocator> m_allocator;
    ComPtr<IMemInputPin> m_inputPin;

private:
    HRESULT TryAllocator(IMemInputPin* pin, IMemAllocator* allocator, BOOL readOnly);
};
