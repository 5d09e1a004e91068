/*
 * Connects the transform's input side. Type checks, connection steps and flushes combine the base
 * input pin's handling with the CTransformFilter's hooks, called with PINDIR_INPUT. Samples reach
 * the filter's Receive only after the base Receive accepted them, and both this and end of stream
 * happen under the filter's receive lock.
 */
#include "platform/strmbase/CTransformInputPin.h"

#include "platform/strmbase/CTransformFilter.h"
#include "platform/strmbase/CTransformOutputPin.h"

CTransformInputPin::CTransformInputPin(
    LPCWSTR objectName, CTransformFilter* filter, HRESULT* hr, LPCWSTR pinName)
    : CBaseInputPin(objectName, filter, filter->FilterLock(), hr, pinName)
    , m_transform(filter)
{
}

HRESULT CTransformInputPin::CheckMediaType(const CMediaType* type)
{
    HRESULT hr = m_transform->CheckInputType(type);
    // Any answer other than S_OK refuses the type. A success code such as S_FALSE becomes E_FAIL,
    // so it cannot pass as acceptance.
    if (hr != S_OK)
        return FAILED(hr) ? hr : E_FAIL;
    CTransformOutputPin* output = m_transform->OutputPin();
    // Example: with the output connected as type B, input type A is accepted only if
    // CheckTransform(A, B) allows it. With no output connection, CheckInputType alone decides.
    if (output && output->IsConnected())
        hr = m_transform->CheckTransform(type, &output->CurrentMediaType());
    return hr;
}

HRESULT CTransformInputPin::SetMediaType(const CMediaType* type)
{
    const HRESULT hr = CBasePin::SetMediaType(type);
    return FAILED(hr) ? hr : m_transform->SetMediaType(PINDIR_INPUT, type);
}

HRESULT CTransformInputPin::CheckConnect(IPin* pin)
{
    const HRESULT hr = m_transform->CheckConnect(PINDIR_INPUT, pin);
    return FAILED(hr) ? hr : CBaseInputPin::CheckConnect(pin);
}

HRESULT CTransformInputPin::CompleteConnect(IPin* receivePin)
{
    const HRESULT hr = m_transform->CompleteConnect(PINDIR_INPUT, receivePin);
    return FAILED(hr) ? hr : CBaseInputPin::CompleteConnect(receivePin);
}

HRESULT CTransformInputPin::BreakConnect()
{
    // The filter's answer is ignored, so the base disconnect always runs.
    m_transform->BreakConnect(PINDIR_INPUT);
    return CBaseInputPin::BreakConnect();
}

HRESULT CTransformInputPin::BeginFlush()
{
    CAutoLock lock(m_lock);
    const HRESULT hr = CBaseInputPin::BeginFlush();
    return FAILED(hr) ? hr : m_transform->BeginFlush();
}

HRESULT CTransformInputPin::EndFlush()
{
    CAutoLock lock(m_lock);
    const HRESULT hr = CBaseInputPin::EndFlush();
    return FAILED(hr) ? hr : m_transform->EndFlush();
}

HRESULT CTransformInputPin::Receive(IMediaSample* sample)
{
    CAutoLock lock(m_transform->ReceiveLock());
    const HRESULT hr = CBaseInputPin::Receive(sample);
    return hr == S_OK ? m_transform->Receive(sample) : hr;
}

HRESULT CTransformInputPin::EndOfStream()
{
    CAutoLock lock(m_transform->ReceiveLock());
    const HRESULT hr = CheckStreaming();
    // End of stream passes the same streaming check as a sample. The shared receive lock orders it
    // after any frame still in Receive.
    return hr == S_OK ? m_transform->EndOfStream() : hr;
}

HRESULT CTransformInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    CBasePin::NewSegment(start, stop, rate);
    return m_transform->NewSegment(start, stop, rate);
}
