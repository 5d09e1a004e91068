/*
 * Connects the transform's output side, whose types all depend on the input pin's current type. A
 * type is checked with CheckTransform against it, offered types come from the filter's
 * GetMediaType, and buffer sizing is left to DecideBufferSize. The connection hooks reach the
 * filter with PINDIR_OUTPUT.
 */
#include "platform/strmbase/CTransformOutputPin.h"

#include "platform/strmbase/CTransformFilter.h"
#include "platform/strmbase/CTransformInputPin.h"

CTransformOutputPin::CTransformOutputPin(
    LPCWSTR objectName, CTransformFilter* filter, HRESULT* hr, LPCWSTR pinName)
    : CBaseOutputPin(objectName, filter, filter->FilterLock(), hr, pinName)
    , m_transform(filter)
{
}

HRESULT CTransformOutputPin::CheckMediaType(const CMediaType* type)
{
    CTransformInputPin* input = m_transform->InputPin();
    // Without an input type there is nothing to check a transform against, so every output type is
    // refused with E_UNEXPECTED.
    if (!input->IsConnected())
        return E_UNEXPECTED;
    return m_transform->CheckTransform(&input->CurrentMediaType(), type);
}

HRESULT CTransformOutputPin::GetMediaType(int position, CMediaType* type)
{
    return m_transform->GetMediaType(position, type);
}

HRESULT CTransformOutputPin::SetMediaType(const CMediaType* type)
{
    const HRESULT hr = CBasePin::SetMediaType(type);
    return FAILED(hr) ? hr : m_transform->SetMediaType(PINDIR_OUTPUT, type);
}

HRESULT CTransformOutputPin::CheckConnect(IPin* pin)
{
    // The output type follows from the input type: the input connects first.
    if (!m_transform->InputPin()->IsConnected())
        return E_UNEXPECTED;
    const HRESULT hr = m_transform->CheckConnect(PINDIR_OUTPUT, pin);
    return FAILED(hr) ? hr : CBaseOutputPin::CheckConnect(pin);
}

HRESULT CTransformOutputPin::CompleteConnect(IPin* receivePin)
{
    // Unlike the input pin, the base completes the connection first, and the filter hears of it
    // only if that succeeded.
    const HRESULT hr = CBaseOutputPin::CompleteConnect(receivePin);
    return FAILED(hr) ? hr : m_transform->CompleteConnect(PINDIR_OUTPUT, receivePin);
}

HRESULT CTransformOutputPin::BreakConnect()
{
    m_transform->BreakConnect(PINDIR_OUTPUT);
    return CBaseOutputPin::BreakConnect();
}

HRESULT CTransformOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props)
{
    return m_transform->DecideBufferSize(allocator, props);
}
