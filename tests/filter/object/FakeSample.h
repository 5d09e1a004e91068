/*
 * Every getter returns fields the test presets, its HRESULT answer included. Every setter records
 * its argument in an optional, so a test can tell a setter that was never called from one called
 * with FALSE or a null pointer. GetPointer hands out the vector's own storage, so bytes written
 * through it land in buffer, where the test reads them afterwards.
 */
#pragma once
// A media sample over a buffer of the test's, with answers the test chooses and a record of
// what was set on it. Lives on the test's stack: the reference count is not kept.
#include "platform/dshow/DshowResults.h"
#include "platform/dshow/Samples.h"

#include <optional>
#include <vector>

namespace filtertest {

struct FakeSample : IMediaSample {
    // The actual data length starts at the whole buffer size.
    explicit FakeSample(std::vector<BYTE> bytes)
        : buffer(std::move(bytes))
        , actualLength(LONG(buffer.size()))
    {
    }

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    HRESULT GetPointer(BYTE** out) override
    {
        *out = buffer.data();
        return S_OK;
    }
    LONG GetSize() override { return LONG(buffer.size()); }
    // Writes the preset times even when the answer is an error, so only the HRESULT tells a caller
    // whether they hold.
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override
    {
        *start = timeStart;
        *stop = timeStop;
        return timeAnswer;
    }
    HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override
    {
        setTime = std::pair(*start, *stop);
        return S_OK;
    }
    HRESULT IsSyncPoint() override { return syncPointAnswer; }
    HRESULT SetSyncPoint(BOOL on) override
    {
        syncPoint = on != FALSE;
        return S_OK;
    }
    HRESULT IsPreroll() override { return prerollAnswer; }
    HRESULT SetPreroll(BOOL on) override
    {
        preroll = on != FALSE;
        return S_OK;
    }
    LONG GetActualDataLength() override { return actualLength; }
    HRESULT SetActualDataLength(LONG length) override
    {
        // A length over the buffer size is refused and leaves actualLength as it was.
        if (length > GetSize())
            return VFW_E_BUFFER_OVERFLOW;
        actualLength = length;
        return S_OK;
    }
    // Answers S_FALSE with a null type, so the sample reports no media type.
    HRESULT GetMediaType(AM_MEDIA_TYPE** type) override
    {
        *type = nullptr;
        return S_FALSE;
    }
    HRESULT SetMediaType(AM_MEDIA_TYPE* type) override
    {
        // Records false when called with null, which is not the same as never being called
        // (nullopt).
        mediaTypeSet = type != nullptr;
        return S_OK;
    }
    HRESULT IsDiscontinuity() override { return discontinuityAnswer; }
    HRESULT SetDiscontinuity(BOOL on) override
    {
        discontinuity = on != FALSE;
        return S_OK;
    }
    HRESULT GetMediaTime(LONGLONG* start, LONGLONG* stop) override
    {
        *start = mediaStart;
        *stop = mediaStop;
        return mediaTimeAnswer;
    }
    HRESULT SetMediaTime(LONGLONG* start, LONGLONG* stop) override
    {
        setMediaTime = std::pair(*start, *stop);
        return S_OK;
    }

    std::vector<BYTE> buffer;
    LONG actualLength;
    // Answers.
    HRESULT timeAnswer = VFW_E_SAMPLE_TIME_NOT_SET;
    REFERENCE_TIME timeStart = 0, timeStop = 0;
    HRESULT mediaTimeAnswer = VFW_E_SAMPLE_TIME_NOT_SET;
    LONGLONG mediaStart = 0, mediaStop = 0;
    HRESULT syncPointAnswer = S_FALSE;
    HRESULT prerollAnswer = S_FALSE;
    HRESULT discontinuityAnswer = S_FALSE;
    // What was set.
    std::optional<std::pair<REFERENCE_TIME, REFERENCE_TIME>> setTime;
    std::optional<std::pair<LONGLONG, LONGLONG>> setMediaTime;
    std::optional<bool> syncPoint, preroll, discontinuity;
    std::optional<bool> mediaTypeSet;
};

} // namespace filtertest
