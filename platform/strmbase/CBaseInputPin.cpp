/*
 * Implements the receiving side of sample transport. The pin hands out or records an allocator,
 * gates Receive on the filter state and two atomic flags, and drops those flags and decommits the
 * allocator when streaming ends. Flushing is set by BeginFlush and the error flag by a refused
 * sample in Receive; EndFlush clears both, while Inactive clears only the error. Derived pins run
 * Receive's checks before they process a sample.
 */
#include "platform/strmbase/CBaseInputPin.h"

#include "platform/strmbase/CMemAllocator.h"

CBaseInputPin::CBaseInputPin(
    LPCWSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* hr, LPCWSTR pinName)
    : CBasePin(objectName, filter, lock, hr, pinName, PINDIR_INPUT)
{
}

CBaseInputPin::~CBaseInputPin() = default;

// IMemInputPin is answered here; every other interface, IPin and IUnknown included, falls to the
// base pin.
HRESULT CBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IMemInputPin)
        return GetInterface(static_cast<IMemInputPin*>(this), ppv);
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBaseInputPin::GetAllocator(IMemAllocator** allocator)
{
    if (!allocator)
        return E_POINTER;
    CAutoLock lock(m_lock);
    // The default allocator is created lazily and then kept, so repeated calls before
    // NotifyAllocator return the same object.
    if (!m_allocator) {
        HRESULT hr = S_OK;
        CUnknown* created = CMemAllocator::CreateInstance(nullptr, &hr);
        if (!created) {
            *allocator = nullptr;
            return E_OUTOFMEMORY;
        }
        created->NonDelegatingQueryInterface(IID_IMemAllocator, m_allocator.ReceiveVoid());
    }
    // GetInterface gives the caller its own reference while m_allocator keeps ours.
    return GetInterface(m_allocator.Get(), reinterpret_cast<void**>(allocator));
}

HRESULT CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly)
{
    if (!allocator)
        return E_POINTER;
    CAutoLock lock(m_lock);
    // Replaces any allocator kept before, including a default one made by GetAllocator, whose
    // reference is dropped here.
    m_allocator = ComPtr<IMemAllocator>::AddRef(allocator);
    m_readOnly = readOnly != FALSE;
    return S_OK;
}

HRESULT CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*)
{
    return E_NOTIMPL;
}

HRESULT CBaseInputPin::CheckStreaming()
{
    // Order matters: a stopped filter wins over flushing, and flushing (S_FALSE, a quiet refusal)
    // wins over an earlier error.
    if (IsStopped())
        return VFW_E_WRONG_STATE;
    if (m_flushing.load())
        return S_FALSE;
    if (m_runTimeError.load())
        return VFW_E_RUNTIME_ERROR;
    return S_OK;
}

HRESULT CBaseInputPin::Receive(IMediaSample* sample)
{
    if (!sample)
        return E_POINTER;
    const HRESULT hr = CheckStreaming();
    // S_FALSE is passed on too, so a sample during a flush is refused without an error.
    if (hr != S_OK)
        return hr;
    AM_MEDIA_TYPE* changed = nullptr;
    // A sample carries a type only when upstream changed it; the copy is taken before
    // DeleteMediaType frees the original.
    if (sample->GetMediaType(&changed) == S_OK && changed) {
        const CMediaType type(*changed);
        DeleteMediaType(changed);
        if (CheckMediaType(&type) != S_OK) {
            // Every later Receive then fails with VFW_E_RUNTIME_ERROR until EndFlush or Inactive
            // clears this.
            m_runTimeError = true;
            m_filter->NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
            return VFW_E_INVALIDMEDIATYPE;
        }
    }
    return S_OK;
}

HRESULT CBaseInputPin::BeginFlush()
{
    m_flushing = true;
    return S_OK;
}

HRESULT CBaseInputPin::EndFlush()
{
    m_flushing = false;
    m_runTimeError = false;
    return S_OK;
}

HRESULT CBaseInputPin::BreakConnect()
{
    if (m_allocator) {
        // Decommitted before the reference goes, so a thread blocked in GetBuffer on it is
        // released.
        m_allocator->Decommit();
        m_allocator.Reset();
    }
    return S_OK;
}

HRESULT CBaseInputPin::Inactive()
{
    // Lets the next run stream even if a refused type stopped the previous one.
    m_runTimeError = false;
    if (m_allocator)
        m_allocator->Decommit();
    return S_OK;
}
