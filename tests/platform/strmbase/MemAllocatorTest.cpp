// The memory allocator and its samples: properties, buffer waits, decommit, and every
// property a sample carries.
#include "platform/dshow/DshowResults.h"
#include "platform/strmbase/CMediaType.h"
#include "platform/strmbase/CMemAllocator.h"

#include <cstdint>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Made with no outer object; the returned pointer holds the only reference.
ComPtr<IMemAllocator> NewAllocator()
{
    return ComPtr<IMemAllocator>::AddRef(new CMemAllocator(L"test", nullptr));
}

// Uses EXPECT rather than ASSERT because it returns a value; the alignment defaults to 1.
ComPtr<IMemAllocator> CommittedAllocator(LONG buffers, LONG bytes, LONG align = 1)
{
    auto allocator = NewAllocator();
    ALLOCATOR_PROPERTIES request {buffers, bytes, align, 0}, actual {};
    EXPECT_EQ(allocator->SetProperties(&request, &actual), S_OK);
    EXPECT_EQ(allocator->Commit(), S_OK);
    return allocator;
}

TEST(MemAllocator, GrantsWhatIsAskedWithinItsRules)
{
    struct Case {
        ALLOCATOR_PROPERTIES request;
        HRESULT result;
        LONG grantedBuffers;
    };
    // Alignments of 16 and 1 are granted, while 3 and 0 are refused. A prefix of 8 passes through
    // unchanged, and negative counts or sizes are invalid arguments.
    const Case cases[] = {
        {{3, 100, 16, 8}, S_OK, 3},
        {{0, 100, 1, 0}, S_OK, 1}, // never a pool without a buffer: GetBuffer would wait forever
        {{1, 0, 1, 0}, S_OK, 1}, // variable-size types ask for empty buffers
        {{1, 100, 3, 0}, VFW_E_BADALIGN, 0},
        {{1, 100, 0, 0}, VFW_E_BADALIGN, 0},
        {{-1, 100, 1, 0}, E_INVALIDARG, 0},
        {{1, -5, 1, 0}, E_INVALIDARG, 0},
    };
    for (const Case& c : cases) {
        auto allocator = NewAllocator();
        ALLOCATOR_PROPERTIES request = c.request, actual {};
        EXPECT_EQ(allocator->SetProperties(&request, &actual), c.result)
            << c.request.cBuffers << " " << c.request.cbAlign;
        if (c.result == S_OK) {
            EXPECT_EQ(actual.cBuffers, c.grantedBuffers);
            // Only the buffer count may differ from the request; size, alignment and prefix are
            // granted exactly.
            EXPECT_EQ(actual.cbBuffer, c.request.cbBuffer);
            EXPECT_EQ(actual.cbAlign, c.request.cbAlign);
            EXPECT_EQ(actual.cbPrefix, c.request.cbPrefix);
        }
    }
}

TEST(MemAllocator, RefusesChangesWhileCommittedOrWhileSamplesAreOut)
{
    auto allocator = NewAllocator();
    // Commit before any SetProperties answers VFW_E_SIZENOTSET.
    EXPECT_EQ(allocator->Commit(), VFW_E_SIZENOTSET);
    ALLOCATOR_PROPERTIES request {1, 64, 1, 0}, actual {};
    ASSERT_EQ(allocator->SetProperties(&request, &actual), S_OK);
    ASSERT_EQ(allocator->Commit(), S_OK);
    EXPECT_EQ(allocator->SetProperties(&request, &actual), VFW_E_ALREADY_COMMITTED);
    ComPtr<IMediaSample> sample;
    ASSERT_EQ(allocator->GetBuffer(sample.Receive(), nullptr, nullptr, 0), S_OK);
    allocator->Decommit();
    // After Decommit with a sample still out, the answer turns from ALREADY_COMMITTED to
    // BUFFERS_OUTSTANDING, until the sample is released.
    EXPECT_EQ(allocator->SetProperties(&request, &actual), VFW_E_BUFFERS_OUTSTANDING);
    sample.Reset();
    EXPECT_EQ(allocator->SetProperties(&request, &actual), S_OK);
}

TEST(MemAllocator, HandsOutAlignedBuffersOfTheGrantedSizeUntilNoneIsFree)
{
    // Two buffers of 10 bytes, each aligned to 32.
    auto allocator = CommittedAllocator(2, 10, 32);
    ComPtr<IMediaSample> first, second, third;
    ASSERT_EQ(allocator->GetBuffer(first.Receive(), nullptr, nullptr, AM_GBF_NOWAIT), S_OK);
    ASSERT_EQ(allocator->GetBuffer(second.Receive(), nullptr, nullptr, AM_GBF_NOWAIT), S_OK);
    // With AM_GBF_NOWAIT an empty pool answers VFW_E_TIMEOUT instead of blocking.
    EXPECT_EQ(allocator->GetBuffer(third.Receive(), nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT);
    for (IMediaSample* sample : {first.Get(), second.Get()}) {
        BYTE* buffer = nullptr;
        ASSERT_EQ(sample->GetPointer(&buffer), S_OK);
        // The address modulo 32 must be 0.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % 32, 0u);
        EXPECT_EQ(sample->GetSize(), 10);
        // A new sample's data length starts at its full size.
        EXPECT_EQ(sample->GetActualDataLength(), 10);
    }
    first.Reset();
    // Releasing one sample returns its buffer to the pool, and the next request succeeds.
    EXPECT_EQ(allocator->GetBuffer(third.Receive(), nullptr, nullptr, AM_GBF_NOWAIT), S_OK);
}

TEST(MemAllocator, DecommitFreesAThreadWaitingForABuffer)
{
    auto allocator = CommittedAllocator(1, 16);
    ComPtr<IMediaSample> held;
    ASSERT_EQ(allocator->GetBuffer(held.Receive(), nullptr, nullptr, 0), S_OK);
    // The pool's only buffer is held, so this GetBuffer blocks.
    auto waiter = std::async(std::launch::async, [&] {
        IMediaSample* sample = nullptr;
        return allocator->GetBuffer(&sample, nullptr, nullptr, 0);
    });
    // A 50 ms wait shows the call is still blocked, and Decommit must then wake it.
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    allocator->Decommit();
    // The woken call and every later one answer VFW_E_NOT_COMMITTED.
    EXPECT_EQ(waiter.get(), VFW_E_NOT_COMMITTED);
    IMediaSample* sample = nullptr;
    EXPECT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
}

TEST(MemAllocator, AnOutstandingSampleKeepsItsAllocatorAlive)
{
    ComPtr<IMediaSample> sample;
    {
        // The allocator's pointer goes out of scope at the end of the block while the sample is
        // still held.
        auto allocator = CommittedAllocator(1, 16);
        ASSERT_EQ(allocator->GetBuffer(sample.Receive(), nullptr, nullptr, 0), S_OK);
    }
    BYTE* buffer = nullptr;
    sample->GetPointer(&buffer);
    // Writing the last of the 16 bytes shows the buffer is still valid after the allocator pointer
    // is gone.
    buffer[15] = 1;
    sample.Reset();
}

TEST(MediaSample, CarriesEveryPropertyAndForgetsThemWhenReused)
{
    auto allocator = CommittedAllocator(1, 16);
    ComPtr<IMediaSample> sample;
    REFERENCE_TIME start = 100, stop = 200;
    // Times given to GetBuffer are stamped on the sample it returns.
    ASSERT_EQ(allocator->GetBuffer(sample.Receive(), &start, &stop, 0), S_OK);

    REFERENCE_TIME s = 0, e = 0;
    EXPECT_EQ(sample->GetTime(&s, &e), S_OK);
    EXPECT_EQ(s, 100);
    EXPECT_EQ(e, 200);
    start = 500;
    // With only a start time, GetTime answers VFW_S_NO_STOP_TIME and reports stop as start + 1, so
    // 500 gives 501.
    sample->SetTime(&start, nullptr);
    EXPECT_EQ(sample->GetTime(&s, &e), VFW_S_NO_STOP_TIME);
    EXPECT_EQ(s, 500);
    EXPECT_EQ(e, 501);
    // Clearing both times makes GetTime fail with VFW_E_SAMPLE_TIME_NOT_SET.
    sample->SetTime(nullptr, nullptr);
    EXPECT_EQ(sample->GetTime(&s, &e), VFW_E_SAMPLE_TIME_NOT_SET);

    LONGLONG ms = 7, me = 8;
    // The failed call must leave ms and me at 7 and 8, since they are set from these same
    // variables next.
    EXPECT_EQ(sample->GetMediaTime(&ms, &me), VFW_E_MEDIA_TIME_NOT_SET);
    sample->SetMediaTime(&ms, &me);
    ms = me = 0;
    EXPECT_EQ(sample->GetMediaTime(&ms, &me), S_OK);
    EXPECT_EQ(ms, 7);
    EXPECT_EQ(me, 8);

    // Each flag starts as S_FALSE and reads S_OK once set.
    for (auto [set, get] : {std::pair {&IMediaSample::SetSyncPoint, &IMediaSample::IsSyncPoint},
             std::pair {&IMediaSample::SetPreroll, &IMediaSample::IsPreroll},
             std::pair {&IMediaSample::SetDiscontinuity, &IMediaSample::IsDiscontinuity}}) {
        EXPECT_EQ((sample.Get()->*get)(), S_FALSE);
        (sample.Get()->*set)(TRUE);
        EXPECT_EQ((sample.Get()->*get)(), S_OK);
    }

    // 17 is one past the 16-byte buffer and -1 is negative, so both overflow; 5 fits.
    EXPECT_EQ(sample->SetActualDataLength(17), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(sample->SetActualDataLength(-1), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(sample->SetActualDataLength(5), S_OK);
    EXPECT_EQ(sample->GetActualDataLength(), 5);

    // A non-null dummy; with no type set, GetMediaType answers S_FALSE and writes null.
    AM_MEDIA_TYPE* type = reinterpret_cast<AM_MEDIA_TYPE*>(1);
    EXPECT_EQ(sample->GetMediaType(&type), S_FALSE);
    EXPECT_EQ(type, nullptr);
    CMediaType video;
    video.SetType(&MEDIATYPE_Video);
    const BYTE format[3] = {1, 2, 3};
    video.SetFormat(format, 3);
    ASSERT_EQ(sample->SetMediaType(&video), S_OK);
    ASSERT_EQ(sample->GetMediaType(&type), S_OK);
    EXPECT_TRUE(CMediaType(*type) == video);
    // The returned copy has its own format block.
    EXPECT_NE(type->pbFormat, video.pbFormat);
    DeleteMediaType(type);

    // The released sample goes back to the pool, and the next request gets the only buffer with
    // every property cleared and its length back to 16.
    sample.Reset();
    ASSERT_EQ(allocator->GetBuffer(sample.Receive(), nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(sample->GetTime(&s, &e), VFW_E_SAMPLE_TIME_NOT_SET);
    EXPECT_EQ(sample->GetMediaTime(&ms, &me), VFW_E_MEDIA_TIME_NOT_SET);
    EXPECT_EQ(sample->IsSyncPoint(), S_FALSE);
    EXPECT_EQ(sample->IsPreroll(), S_FALSE);
    EXPECT_EQ(sample->IsDiscontinuity(), S_FALSE);
    EXPECT_EQ(sample->GetActualDataLength(), 16);
    EXPECT_EQ(sample->GetMediaType(&type), S_FALSE);
}

TEST(MediaType, CopiesDeeplyAndMatchesPartialTypes)
{
    CMediaType full;
    full.SetType(&MEDIATYPE_Video);
    full.SetSubtype(&MEDIASUBTYPE_RGB24);
    full.SetFormatType(&FORMAT_VideoInfo);
    const BYTE format[4] = {9, 8, 7, 6};
    full.SetFormat(format, 4);
    // The copy is deep: its format pointer differs, so changing byte 0 of the copy makes the two
    // unequal.
    CMediaType copy = full;
    EXPECT_TRUE(copy == full);
    EXPECT_NE(copy.Format(), full.Format());
    copy.Format()[0] = 0;
    EXPECT_FALSE(copy == full);

    struct Case {
        GUID major, subtype, formatType;
        bool matches;
    };
    // A GUID_NULL field matches anything and a set field must be equal, so RGB32 and FORMAT_None
    // fail against the full RGB24 VideoInfo type. Each case leaves at least one field GUID_NULL,
    // so each is partially specified.
    const Case cases[] = {
        {GUID_NULL, GUID_NULL, GUID_NULL, true},
        {MEDIATYPE_Video, GUID_NULL, GUID_NULL, true},
        {MEDIATYPE_Video, MEDIASUBTYPE_RGB24, GUID_NULL, true},
        {MEDIATYPE_Video, MEDIASUBTYPE_RGB32, GUID_NULL, false},
        {GUID_NULL, GUID_NULL, FORMAT_None, false},
    };
    for (const Case& c : cases) {
        CMediaType partial;
        partial.SetType(&c.major);
        partial.SetSubtype(&c.subtype);
        partial.SetFormatType(&c.formatType);
        EXPECT_EQ(full.MatchesPartial(&partial), c.matches);
        EXPECT_TRUE(partial.IsPartiallySpecified());
    }
    // All three fields of full are set, so it is fully specified.
    EXPECT_FALSE(full.IsPartiallySpecified());
}

} // namespace
