#pragma once
// Media samples and the allocators that hand them out.
#include "platform/dshow/MediaTypes.h"

inline constexpr IID IID_IMediaSample{0xc9fc6c14, 0x4bbf, 0x4bb4, {0x91, 0x07, 0x9a, 0x2e, 0xd6, 0x53, 0x0b, 0x81}};
inline constexpr IID IID_IMemAllocator{0xf2ee1616, 0x0305, 0x40a0, {0xb2, 0x86, 0xaf, 0xe3, 0x27, 0xf8, 0xb7, 0x21}};
inline constexpr CLSID CLSID_MemoryAllocator{0x4626d53b, 0x5063, 0x4f39, {0x83, 0xef, 0x52, 0xb6, 0x98, 0xb7, 0xda, 0xd9}};

struct IMediaSample : IUnknown {
    virtual HRESULT GetPointer(BYTE** buffer) = 0;
    virtual LONG GetSize() = 0;
    // S_OK with both times, VFW_S_NO_STOP_TIME with the start only (stop = start + 1),
    // VFW_E_SAMPLE_TIME_NOT_SET with none.
    virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
    // NULL start clears the times; NULL stop keeps only the start.
    virtual HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
    virtual HRESULT IsSyncPoint() = 0; // S_OK or S_FALSE
    virtual HRESULT SetSyncPoint(BOOL sync) = 0;
    virtual HRESULT IsPreroll() = 0; // S_OK or S_FALSE
    virtual HRESULT SetPreroll(BOOL preroll) = 0;
    virtual LONG GetActualDataLength() = 0;
    // VFW_E_BUFFER_OVERFLOW past the buffer's size.
    virtual HRESULT SetActualDataLength(LONG length) = 0;
    // S_FALSE and *type = NULL when the type has not changed; else a type from
    // CreateMediaType for the caller to DeleteMediaType.
    virtual HRESULT GetMediaType(AM_MEDIA_TYPE** type) = 0;
    // NULL clears the changed type.
    virtual HRESULT SetMediaType(AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT IsDiscontinuity() = 0; // S_OK or S_FALSE
    virtual HRESULT SetDiscontinuity(BOOL discontinuity) = 0;
    // S_OK, or VFW_E_MEDIA_TIME_NOT_SET-like failure when none was set.
    virtual HRESULT GetMediaTime(LONGLONG* start, LONGLONG* stop) = 0;
    // NULL start clears the media times.
    virtual HRESULT SetMediaTime(LONGLONG* start, LONGLONG* stop) = 0;
};
TW_INTERFACE_ID(IMediaSample, IID_IMediaSample);

struct ALLOCATOR_PROPERTIES {
    LONG cBuffers;
    LONG cbBuffer;
    LONG cbAlign;
    LONG cbPrefix;
};

struct IMemAllocator : IUnknown {
    // actual receives what was granted, which may differ from the request.
    virtual HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) = 0;
    virtual HRESULT GetProperties(ALLOCATOR_PROPERTIES* props) = 0;
    virtual HRESULT Commit() = 0;
    // Pending and later GetBuffer calls fail with VFW_E_NOT_COMMITTED.
    virtual HRESULT Decommit() = 0;
    // Waits for a free buffer unless flags has AM_GBF_NOWAIT.
    virtual HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) = 0;
    virtual HRESULT ReleaseBuffer(IMediaSample* sample) = 0;
};
TW_INTERFACE_ID(IMemAllocator, IID_IMemAllocator);

inline constexpr DWORD AM_GBF_NOWAIT = 4;
inline constexpr HRESULT VFW_E_MEDIA_TIME_NOT_SET = MakeHresult(0x80040251);
