#pragma once
// One buffer of an allocator with the properties of the frame it carries. When its last
// reference goes, the sample returns to its allocator instead of being deleted. A sample is
// used by one thread at a time: the one that took it from the allocator or received it.
#include "platform/dshow/Samples.h"

#include <atomic>
#include <memory>

class CMemAllocator;

class CMediaSample final : public IMediaSample {
public:
    CMediaSample(CMemAllocator* allocator, BYTE* buffer, LONG size);
    ~CMediaSample();
    CMediaSample(const CMediaSample&) = delete;
    CMediaSample& operator=(const CMediaSample&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    // The last release hands the sample back to its allocator. [any thread]
    ULONG Release() override;

    HRESULT GetPointer(BYTE** buffer) override;
    LONG GetSize() override { return m_size; }
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    HRESULT IsSyncPoint() override { return m_syncPoint ? S_OK : S_FALSE; }
    HRESULT SetSyncPoint(BOOL sync) override;
    HRESULT IsPreroll() override { return m_preroll ? S_OK : S_FALSE; }
    HRESULT SetPreroll(BOOL preroll) override;
    LONG GetActualDataLength() override { return m_actual; }
    HRESULT SetActualDataLength(LONG length) override;
    HRESULT GetMediaType(AM_MEDIA_TYPE** type) override;
    HRESULT SetMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT IsDiscontinuity() override { return m_discontinuity ? S_OK : S_FALSE; }
    HRESULT SetDiscontinuity(BOOL discontinuity) override;
    HRESULT GetMediaTime(LONGLONG* start, LONGLONG* stop) override;
    HRESULT SetMediaTime(LONGLONG* start, LONGLONG* stop) override;

    // Used by the allocator: forgets every property of the last frame and takes the first
    // reference of the next user.
    void ResetForReuse();
    // Points the sample at size bytes of memory it does not own, holding keeper until its last
    // release, which drops keeper (on the releasing thread) and gives the sample its own buffer
    // back. Only by the allocator or the thread that took the sample from it, before the sample
    // is handed on. [the thread holding it]
    void Lend(BYTE* buffer, LONG size, std::shared_ptr<const void> keeper);

private:
    CMemAllocator* m_allocator;
    std::atomic<ULONG> m_cRef {0};
    BYTE* const m_ownBuffer;
    const LONG m_ownSize;
    BYTE* m_buffer; // m_ownBuffer unless lent memory
    LONG m_size;
    std::shared_ptr<const void> m_lentKeeper;
    LONG m_actual;
    bool m_hasStart = false;
    bool m_hasStop = false;
    REFERENCE_TIME m_start = 0;
    REFERENCE_TIME m_stop = 0;
    bool m_hasMediaTime = false;
    LONGLONG m_mediaStart = 0;
    LONGLONG m_mediaStop = 0;
    bool m_syncPoint = false;
    bool m_preroll = false;
    bool m_discontinuity = false;
    // A changed media type from CreateMediaType, or NULL.
    AM_MEDIA_TYPE* m_mediaType = nullptr;
};
