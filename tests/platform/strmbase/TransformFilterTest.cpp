// A tiny transform (inverts every byte, can be told to fail one frame) between the test
// source and the recording sink.
#include "platform/strmbase/CTransformFilter.h"
#include "platform/strmbase/CTransformInputPin.h"
#include "platform/strmbase/CTransformOutputPin.h"
#include "tests/support/filters/RecordingSink.h"
#include "tests/support/filters/TestPushSource.h"
#include "tests/support/filters/TestVideo.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace testfilters;

namespace {

constexpr CLSID CLSID_InvertTransform {
    0x3c1d8a54, 0x7f0e, 0x4b6a, {0x9d, 0x21, 0x50, 0x8e, 0x7a, 0x11, 0xc4, 0x03}};
constexpr HRESULT kFrameFailure = MakeHresult(0x80041234);

// The frame counter lives in the filter, so a failFrame counts calls across the filter's whole
// life.
class InvertTransform : public CTransformFilter {
public:
    explicit InvertTransform(int failFrame = -1)
        : CTransformFilter(L"Invert", nullptr, CLSID_InvertTransform)
        , m_failFrame(failFrame)
    {
    }

    HRESULT CheckInputType(const CMediaType* type) override
    {
        // Accepts only RGB24 types from which VideoInfoOf yields a format. Any other subtype makes
        // the input pin's QueryAccept answer S_FALSE.
        return type->subtype == MEDIASUBTYPE_RGB24 && VideoInfoOf(*type) ? S_OK : E_FAIL;
    }
    HRESULT CheckTransform(const CMediaType* input, const CMediaType* output) override
    {
        return *input == *output ? S_OK : E_FAIL;
    }
    HRESULT GetMediaType(int position, CMediaType* type) override
    {
        if (!m_input->IsConnected())
            return E_UNEXPECTED;
        return OfferedType(position, m_input->CurrentMediaType(), type);
    }
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override
    {
        props->cBuffers = 1;
        props->cbBuffer = static_cast<LONG>(m_input->CurrentMediaType().GetSampleSize());
        ALLOCATOR_PROPERTIES actual {};
        const HRESULT hr = allocator->SetProperties(props, &actual);
        if (FAILED(hr))
            return hr;
        return actual.cBuffers < props->cBuffers || actual.cbBuffer < props->cbBuffer ? E_FAIL : S_OK;
    }
    // [streaming thread]
    HRESULT Transform(IMediaSample* input, IMediaSample* output) override
    {
        // The counter is compared before it increments, so with failFrame 2 the third call fails
        // before writing anything, and frames 0 and 1 go through. The default of -1 never matches,
        // because the count starts at 0 and only rises.
        if (m_frames++ == m_failFrame)
            return kFrameFailure;
        BYTE* in = nullptr;
        BYTE* out = nullptr;
        input->GetPointer(&in);
        output->GetPointer(&out);
        const LONG length = input->GetActualDataLength();
        for (LONG i = 0; i < length; ++i)
            out[i] = static_cast<BYTE>(~in[i]);
        // The output keeps the input's length, since every byte is inverted one to one.
        return output->SetActualDataLength(length);
    }

private:
    const int m_failFrame;
    int m_frames = 0;
};

struct TransformChain {
    ComPtr<TestPushSource> source;
    ComPtr<InvertTransform> transform;
    ComPtr<RecordingSink> sink;

    TransformChain(TestSourceOptions options, int failFrame = -1, RecordingSinkOptions sinkOptions = {})
        : source(TestPushSource::Create(options))
        , transform(ComPtr<InvertTransform>::AddRef(new InvertTransform(failFrame)))
        , sink(RecordingSink::Create(std::move(sinkOptions)))
    {
    }
    // Connected pins hold each other's filters: a graph breaks that on removal, and so do we.
    ~TransformChain()
    {
        // Every filter stops before any pin disconnects, so no streaming thread is still
        // delivering across a pin being torn down.
        for (IBaseFilter* f : {static_cast<IBaseFilter*>(source.Get()),
                 static_cast<IBaseFilter*>(transform.Get()), static_cast<IBaseFilter*>(sink.Get())})
            f->Stop();
        for (IPin* pin : {source->OutputPin(), In(), Out(), sink->InputPin()})
            pin->Disconnect();
    }
    IPin* In() { return transform->InputPin(); }
    IPin* Out() { return transform->OutputPin(); }
    void RunUntilEnd()
    {
        // Running and stopping go from the sink toward the source, so each filter is running
        // before anything upstream delivers to it.
        for (CBaseFilter* f : {static_cast<CBaseFilter*>(sink.Get()),
                 static_cast<CBaseFilter*>(transform.Get()), static_cast<CBaseFilter*>(source.Get())})
            ASSERT_EQ(f->Run(0), S_OK);
        ASSERT_TRUE(sink->WaitForEndOfStream());
        for (CBaseFilter* f : {static_cast<CBaseFilter*>(sink.Get()),
                 static_cast<CBaseFilter*>(transform.Get()), static_cast<CBaseFilter*>(source.Get())})
            ASSERT_EQ(f->Stop(), S_OK);
    }
};

TEST(TransformFilter, NamesItsPinsAndConnectsTheOutputOnlyAfterTheInput)
{
    TransformChain chain({});
    ComPtr<IPin> pin;
    EXPECT_EQ(chain.transform->FindPin(L"XForm In", pin.Receive()), S_OK);
    EXPECT_EQ(chain.transform->FindPin(L"XForm Out", pin.Receive()), S_OK);

    // This fails because the input is not connected yet and GetMediaType offers nothing.
    EXPECT_TRUE(FAILED(chain.Out()->Connect(chain.sink->InputPin(), nullptr)));
    ASSERT_EQ(chain.source->OutputPin()->Connect(chain.In(), nullptr), S_OK);
    ASSERT_EQ(chain.Out()->Connect(chain.sink->InputPin(), nullptr), S_OK);
    // The source's type passes through unchanged, so the sink sees the same 8 by 4 RGB24 type.
    EXPECT_TRUE(chain.sink->ConnectionType() == Rgb24Type(8, 4));
}

TEST(TransformFilter, TransformsEveryFrameAndKeepsItsProperties)
{
    TestSourceOptions options;
    options.frameCount = 4;
    options.discontinuityFrame = 2;
    TransformChain chain(options);
    ASSERT_EQ(chain.source->OutputPin()->Connect(chain.In(), nullptr), S_OK);
    ASSERT_EQ(chain.Out()->Connect(chain.sink->InputPin(), nullptr), S_OK);
    chain.RunUntilEnd();

    const auto samples = chain.sink->Samples();
    ASSERT_EQ(samples.size(), 4u);
    // Sample i keeps the source's times and flags: the start is i frame durations, the media start
    // is i, sync points fall on even frames and only frame 2 is a discontinuity.
    for (int i = 0; i < 4; ++i) {
        const ReceivedSample& s = samples[static_cast<size_t>(i)];
        std::vector<BYTE> inverted = PatternFrame(i, 8, 4);
        for (BYTE& b : inverted)
            b = static_cast<BYTE>(~b);
        EXPECT_EQ(s.bytes, inverted) << i;
        EXPECT_EQ(s.start, i * options.frameDuration);
        EXPECT_EQ(s.mediaStart, i);
        EXPECT_EQ(s.syncPoint, i % 2 == 0);
        EXPECT_EQ(s.discontinuity, i == 2);
    }
}

TEST(TransformFilter, PassesAFailureUpstreamAndDeliversNothingOfThatFrame)
{
    TestSourceOptions options;
    options.frameCount = 5;
    TransformChain chain(options, /*failFrame=*/2);
    ASSERT_EQ(chain.source->OutputPin()->Connect(chain.In(), nullptr), S_OK);
    ASSERT_EQ(chain.Out()->Connect(chain.sink->InputPin(), nullptr), S_OK);
    for (CBaseFilter* f : {static_cast<CBaseFilter*>(chain.sink.Get()),
             static_cast<CBaseFilter*>(chain.transform.Get()), static_cast<CBaseFilter*>(chain.source.Get())})
        ASSERT_EQ(f->Run(0), S_OK);
    // This waits on the source, because after the failure the source ends its streaming and only
    // the first 2 frames ever reach the sink.
    ASSERT_TRUE(chain.source->WaitForStreamingEnd());
    EXPECT_EQ(chain.source->LastDeliverResult(), kFrameFailure);
    EXPECT_EQ(chain.source->FramesDelivered(), 2);
    EXPECT_EQ(chain.sink->SampleCount(), 2u);
}

TEST(TransformFilter, AnAllocatorGrantingTooLittleFailsTheOutputConnection)
{
    RecordingSinkOptions stingy;
    // One byte short of an 8 by 4 frame, so DecideBufferSize rejects what the allocator grants.
    stingy.maxBufferBytes = testfilters::FrameBytes(8, 4) - 1;
    TransformChain chain({}, -1, stingy);
    ASSERT_EQ(chain.source->OutputPin()->Connect(chain.In(), nullptr), S_OK);
    EXPECT_TRUE(FAILED(chain.Out()->Connect(chain.sink->InputPin(), nullptr)));
    ComPtr<IPin> peer;
    // After the failed connection, neither pin reports a peer.
    EXPECT_EQ(chain.Out()->ConnectedTo(peer.Receive()), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(chain.sink->InputPin()->ConnectedTo(peer.Receive()), VFW_E_NOT_CONNECTED);
}

TEST(TransformFilter, RefusesAnInputItCannotTakeAndAnOutputThatDiffers)
{
    TransformChain chain({});
    const CMediaType rgb = Rgb24Type(8, 4);
    CMediaType yuy2 = rgb;
    yuy2.SetSubtype(&MEDIASUBTYPE_YUY2);
    EXPECT_EQ(chain.In()->QueryAccept(&yuy2), S_FALSE);
    EXPECT_EQ(chain.In()->QueryAccept(&rgb), S_OK);
    ASSERT_EQ(chain.source->OutputPin()->Connect(chain.In(), nullptr), S_OK);
    const CMediaType larger = Rgb24Type(16, 4);
    EXPECT_EQ(chain.Out()->QueryAccept(&larger), S_FALSE);
    EXPECT_EQ(chain.Out()->QueryAccept(&rgb), S_OK);
}

} // namespace

TEST(TransformFilter, PassesFlushesAndNewSegmentsDownstreamAndDropsSamplesWhileFlushing)
{
    TransformChain chain({});
    ASSERT_EQ(chain.source->OutputPin()->Connect(chain.In(), nullptr), S_OK);
    ASSERT_EQ(chain.Out()->Connect(chain.sink->InputPin(), nullptr), S_OK);
    // Only the sink and the transform are paused. The source stays stopped, so only the test
    // delivers samples.
    ASSERT_EQ(chain.sink->Pause(), S_OK);
    ASSERT_EQ(chain.transform->Pause(), S_OK);
    // The test delivers in place of the source, into the allocator the two pins agreed on.
    ComPtr<IMemInputPin> input;
    ASSERT_EQ(QueryTo(chain.In(), input), S_OK);
    ComPtr<IMemAllocator> allocator;
    // The allocator must be committed before GetBuffer can hand out samples.
    ASSERT_EQ(input->GetAllocator(allocator.Receive()), S_OK);
    ASSERT_EQ(allocator->Commit(), S_OK);
    const auto deliver = [&](int frame) {
        ComPtr<IMediaSample> sample;
        EXPECT_EQ(allocator->GetBuffer(sample.Receive(), nullptr, nullptr, 0), S_OK);
        BYTE* bytes = nullptr;
        sample->GetPointer(&bytes);
        const std::vector<BYTE> pattern = PatternFrame(frame, 8, 4);
        std::copy(pattern.begin(), pattern.end(), bytes);
        sample->SetActualDataLength(static_cast<LONG>(pattern.size()));
        return input->Receive(sample.Get());
    };

    EXPECT_EQ(chain.In()->NewSegment(1000, 5000, 1.5), S_OK);
    EXPECT_EQ(deliver(0), S_OK);
    ASSERT_EQ(chain.In()->BeginFlush(), S_OK);
    // The sample delivered during the flush is dropped, so only frames 0 and 2 reach the sink.
    EXPECT_EQ(deliver(1), S_FALSE) << "a flushing pin takes no samples";
    ASSERT_EQ(chain.In()->EndFlush(), S_OK);
    EXPECT_EQ(chain.In()->NewSegment(0, 2000, 1.0), S_OK);
    EXPECT_EQ(deliver(2), S_OK);

    // The sink records the stream controls in order. A rate of 1.0 is written as "1".
    EXPECT_EQ(chain.sink->StreamControls(),
        (std::vector<std::string> {"NewSegment 1000 5000 1.5", "BeginFlush", "EndFlush", "NewSegment 0 2000 1"}));
    const auto samples = chain.sink->Samples();
    ASSERT_EQ(samples.size(), 2u);
    std::vector<BYTE> inverted = PatternFrame(2, 8, 4);
    for (BYTE& b : inverted)
        b = static_cast<BYTE>(~b);
    // samples[1] is frame 2, inverted by the transform.
    EXPECT_EQ(samples[1].bytes, inverted);
}
