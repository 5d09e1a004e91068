/*
 * Implements the sending side of sample transport. At connection it caches the peer's
 * IMemInputPin, then settles and sizes an allocator. It later commits that allocator on Active,
 * draws empty samples from it and pushes them to the peer. Negotiation runs CompleteConnect, then
 * DecideAllocator, then TryAllocator, which calls DecideBufferSize and then NotifyAllocator.
 * Samples go through the cached IMemInputPin, while end-of-stream, segments and flushes go through
 * the connected IPin. BreakConnect clears both cached pointers.
 */
#include "platform/strmbase/CBaseOutputPin.h"

#include "platform/strmbase/CMemAllocator.h"

#include <new>

CBaseOutputPin::CBaseOutputPin(
    LPCWSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* hr, LPCWSTR pinName)
    : CBasePin(objectName, filter, lock, hr, pinName, PINDIR_OUTPUT)
{
}

CBaseOutputPin::~CBaseOutputPin() = default;

HRESULT CBaseOutputPin::CheckConnect(IPin* pin)
{
    const HRESULT hr = CBasePin::CheckConnect(pin);
    if (FAILED(hr))
        return hr;
    // The connection fails when the peer is not an IMemInputPin; otherwise m_inputPin is cached
    // for CompleteConnect and Deliver.
    return QueryTo(pin, m_inputPin);
}

HRESULT CBaseOutputPin::CompleteConnect(IPin*)
{
    // On failure m_allocator stays empty, so Active and GetDeliveryBuffer report
    // VFW_E_NO_ALLOCATOR.
    return DecideAllocator(m_inputPin.Get(), m_allocator.Receive());
}

HRESULT CBaseOutputPin::TryAllocator(IMemInputPin* pin, IMemAllocator* allocator, BOOL readOnly)
{
    ALLOCATOR_PROPERTIES props {};
    // The result is ignored: a pin without requirements (E_NOTIMPL, as CBaseInputPin returns)
    // leaves props zeroed.
    pin->GetAllocatorRequirements(&props);
    // DecideBufferSize always sees an alignment of at least 1: 0 becomes 1, while 4 stays 4.
    if (props.cbAlign == 0)
        props.cbAlign = 1;
    HRESULT hr = DecideBufferSize(allocator, &props);
    // The input pin learns of the allocator only after its sizes were set.
    if (SUCCEEDED(hr))
        hr = pin->NotifyAllocator(allocator, readOnly);
    return hr;
}

HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator)
{
    if (!pin || !allocator)
        return E_POINTER;
    *allocator = nullptr;
    ComPtr<IMemAllocator> candidate;
    // The input pin's allocator is tried first and kept only if both sizing and NotifyAllocator
    // succeed; otherwise the pin falls back to its own allocator.
    if (SUCCEEDED(pin->GetAllocator(candidate.Receive())) && candidate
        && SUCCEEDED(TryAllocator(pin, candidate.Get(), FALSE))) {
        *allocator = candidate.Detach();
        return S_OK;
    }
    return DecideOwnAllocator(pin, allocator, FALSE);
}

HRESULT CBaseOutputPin::DecideOwnAllocator(IMemInputPin* pin, IMemAllocator** allocator, BOOL readOnly)
{
    if (!pin || !allocator)
        return E_POINTER;
    *allocator = nullptr;
    HRESULT hr = S_OK;
    CUnknown* created = CMemAllocator::CreateInstance(nullptr, &hr);
    if (!created)
        return E_OUTOFMEMORY;
    ComPtr<IMemAllocator> ours;
    created->NonDelegatingQueryInterface(IID_IMemAllocator, ours.ReceiveVoid());
    // On failure ours releases the new allocator as it goes out of scope, and *allocator stays
    // null.
    hr = TryAllocator(pin, ours.Get(), readOnly);
    if (FAILED(hr))
        return hr;
    *allocator = ours.Detach();
    return S_OK;
}

HRESULT CBaseOutputPin::BreakConnect()
{
    if (m_allocator) {
        m_allocator->Decommit();
        m_allocator.Reset();
    }
    m_inputPin.Reset();
    return S_OK;
}

HRESULT CBaseOutputPin::Active()
{
    // Without an allocator (no connection yet, or negotiation failed) this pin cannot run.
    return m_allocator ? m_allocator->Commit() : VFW_E_NO_ALLOCATOR;
}

HRESULT CBaseOutputPin::Inactive()
{
    return m_allocator ? m_allocator->Decommit() : VFW_E_NO_ALLOCATOR;
}

HRESULT CBaseOutputPin::GetDeliveryBuffer(
    IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags)
{
    if (!m_allocator)
        return VFW_E_NO_ALLOCATOR;
    return m_allocator->GetBuffer(sample, start, stop, flags);
}

HRESULT CBaseOutputPin::Deliver(IMediaSample* sample)
{
    return m_inputPin ? m_inputPin->Receive(sample) : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverEndOfStream()
{
    return m_connected ? m_connected->EndOfStream() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    // The segment is recorded on this pin even when it is not connected.
    CBasePin::NewSegment(start, stop, rate);
    return m_connected ? m_connected->NewSegment(start, stop, rate) : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverBeginFlush()
{
    return m_connected ? m_connected->BeginFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverEndFlush()
{
    return m_connected ? m_connected->EndFlush() : VFW_E_NOT_CONNECTED;
}
