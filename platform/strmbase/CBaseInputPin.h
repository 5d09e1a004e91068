#pragma once
// An input pin that receives samples through IMemInputPin. Its default allocator is a
// CMemAllocator; whichever allocator the upstream pin settles on is kept and decommitted
// when the filter stops, so an upstream thread waiting for a buffer is freed.
#include "platform/strmbase/CBasePin.h"

#include <atomic>

class CBaseInputPin : public CBasePin, public IMemInputPin {
public:
    CBaseInputPin(LPCWSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* hr, LPCWSTR pinName);
    ~CBaseInputPin() override;

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return CBasePin::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return CBasePin::AddRef(); }
    ULONG Release() override { return CBasePin::Release(); }
    // IPin and IMemInputPin. [any thread]
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // [control thread]
    HRESULT GetAllocator(IMemAllocator** allocator) override;
    HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    // No requirements: E_NOTIMPL.
    HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) override;
    // Checks that the pin may stream and that a changed media type is acceptable; derived pins
    // call it first and then do their work. [streaming thread]
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT ReceiveCanBlock() override { return S_OK; }

    // [streaming thread]
    HRESULT EndOfStream() override { return S_OK; }
    // [control thread]
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

    HRESULT BreakConnect() override;
    HRESULT Inactive() override;

    // S_OK while samples may be taken: VFW_E_WRONG_STATE when stopped, S_FALSE while flushing,
    // VFW_E_RUNTIME_ERROR after a refused sample. [streaming thread]
    HRESULT CheckStreaming();
    bool IsFlushing() const { return m_flushing.load(); }
    bool IsReadOnly() const { return m_readOnly; }

protected:
    ComPtr<IMemAllocator> m_allocator;
    bool m_readOnly = false;
    std::atomic<bool> m_flushing {false};
    std::atomic<bool> m_runTimeError {false};
};
