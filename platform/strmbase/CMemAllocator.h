#pragma once
// The allocator of samples in ordinary memory. GetBuffer waits for a free sample while the
// allocator is committed; Decommit wakes every waiter with VFW_E_NOT_COMMITTED, which is how
// stopping a graph frees a streaming thread blocked for a buffer. Every method may be called
// from any thread.
#include "platform/strmbase/CMediaSample.h"
#include "platform/strmbase/CUnknown.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class CMemAllocator : public CUnknown, public IMemAllocator {
public:
    CMemAllocator(LPCWSTR name, IUnknown* outer, HRESULT* hr = nullptr);
    ~CMemAllocator() override;
    static CUnknown* CreateInstance(IUnknown* outer, HRESULT* hr);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // Grants at least one buffer; the other values as asked. VFW_E_ALREADY_COMMITTED while
    // committed, VFW_E_BUFFERS_OUTSTANDING while samples are out, VFW_E_BADALIGN for an
    // alignment that is not a power of two.
    HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
    HRESULT GetProperties(ALLOCATOR_PROPERTIES* props) override;
    // VFW_E_SIZENOTSET before SetProperties.
    HRESULT Commit() override;
    HRESULT Decommit() override;
    // start/stop, when given, become the sample's times. AM_GBF_NOWAIT gives VFW_E_TIMEOUT
    // instead of waiting.
    HRESULT GetBuffer(
        IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) override;
    // Called by a sample on its last release.
    HRESULT ReleaseBuffer(IMediaSample* sample) override;

private:
    void AllocateSamples();

    std::mutex m_mutex;
    std::condition_variable m_sampleFreed;
    ALLOCATOR_PROPERTIES m_props {};
    bool m_propsSet = false;
    bool m_committed = false;
    // The buffers match m_props; false after SetProperties changed them.
    bool m_allocated = false;
    LONG m_outstanding = 0;
    std::unique_ptr<BYTE[]> m_memory;
    std::vector<std::unique_ptr<CMediaSample>> m_samples;
    std::vector<CMediaSample*> m_free;
};
