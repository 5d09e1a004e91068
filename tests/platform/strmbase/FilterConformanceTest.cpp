// Every state change and connection change of the base classes, driven pin to pin on the test
// source and the recording sink with no graph manager.
#include "tests/support/filters/GraphConformance.h"
#include "tests/support/filters/RecordingSink.h"
#include "tests/support/filters/TestPushSource.h"
#include "tests/support/filters/TestVideo.h"

#include <gtest/gtest.h>

using namespace testfilters;

namespace {

// A timeout of 0 asks without waiting; any answer but S_OK, such as an unfinished transition,
// fails the test.
FILTER_STATE StateOf(IBaseFilter* filter)
{
    FILTER_STATE state {};
    EXPECT_EQ(filter->GetState(0, &state), S_OK);
    return state;
}

// Owns one source and one sink outside any graph; its member functions drive both filters in the
// order a graph would.
struct Chain {
    ComPtr<TestPushSource> source;
    ComPtr<RecordingSink> sink;

    // Default options give the source's own type and a sink that records whatever it is given.
    explicit Chain(const TestSourceOptions& options = {}, RecordingSinkOptions sinkOptions = {})
        : source(TestPushSource::Create(options))
        , sink(RecordingSink::Create(std::move(sinkOptions)))
    {
    }
    // Connected pins hold each other's filters: a graph breaks that on removal, and so do we.
    ~Chain()
    {
        // Stopping comes first because a running pin answers Disconnect with VFW_E_NOT_STOPPED.
        source->Stop();
        sink->Stop();
        source->OutputPin()->Disconnect();
        sink->InputPin()->Disconnect();
    }
    // Connects from the output side with no type hint, so the pins settle on a type from the
    // source's offer.
    HRESULT Connect() { return source->OutputPin()->Connect(sink->InputPin(), nullptr); }
    // Each filter in the order a graph uses: downstream first.
    void Pause()
    {
        // An ASSERT failure here ends only this helper; the calling test goes on.
        ASSERT_EQ(sink->Pause(), S_OK);
        ASSERT_EQ(source->Pause(), S_OK);
    }
    void Run()
    {
        ASSERT_EQ(sink->Run(0), S_OK);
        ASSERT_EQ(source->Run(0), S_OK);
    }
    void Stop()
    {
        // Stops downstream first, in the same order as Pause and Run.
        ASSERT_EQ(sink->Stop(), S_OK);
        ASSERT_EQ(source->Stop(), S_OK);
    }
    void Disconnect()
    {
        // Each pin drops only its own half of the connection, so both must be disconnected.
        ASSERT_EQ(source->OutputPin()->Disconnect(), S_OK);
        ASSERT_EQ(sink->InputPin()->Disconnect(), S_OK);
    }
};

TEST(FilterConformance, ConnectsWithTheSourceTypeAndReportsTheConnectionOnBothPins)
{
    Chain chain;
    ASSERT_EQ(chain.Connect(), S_OK);

    // An 8 by 4 RGB24 type, the one the default source offers first.
    const CMediaType expected = Rgb24Type(8, 4);
    EXPECT_TRUE(chain.sink->ConnectionType() == expected);
    for (IPin* pin : {chain.source->OutputPin(), chain.sink->InputPin()}) {
        CMediaType type;
        ASSERT_EQ(pin->ConnectionMediaType(&type), S_OK);
        EXPECT_TRUE(type == expected);
    }
    ComPtr<IPin> peer;
    // ConnectedTo hands back an added reference, which peer releases.
    ASSERT_EQ(chain.sink->InputPin()->ConnectedTo(peer.Receive()), S_OK);
    EXPECT_EQ(peer.Get(), chain.source->OutputPin());

    // A second Connect and a direct ReceiveConnection both fail on a pin that is already
    // connected.
    EXPECT_EQ(chain.Connect(), VFW_E_ALREADY_CONNECTED);
    EXPECT_EQ(chain.sink->InputPin()->ReceiveConnection(chain.source->OutputPin(), &expected),
        VFW_E_ALREADY_CONNECTED);
}

TEST(FilterConformance, RefusesWhatThePinsCannotAgreeOn)
{
    RecordingSinkOptions refuseAll;
    // The sink refuses every type, so negotiation finds none; only failure is checked, not a
    // particular code.
    refuseAll.accepts = [](const CMediaType&) { return false; };
    Chain refused({}, refuseAll);
    EXPECT_TRUE(FAILED(refused.Connect()));
    ComPtr<IPin> peer;
    EXPECT_EQ(refused.source->OutputPin()->ConnectedTo(peer.Receive()), VFW_E_NOT_CONNECTED);

    // Output to output and a type hint the source does not make are refused too.
    Chain chain;
    auto other = TestPushSource::Create();
    // Two output pins cannot connect, whatever their types.
    EXPECT_EQ(chain.source->OutputPin()->Connect(other->OutputPin(), nullptr), VFW_E_INVALID_DIRECTION);
    const CMediaType wrongSize = Rgb24Type(16, 4);
    // A 16 by 4 hint is not the 8 by 4 the source offers, so the connection fails.
    EXPECT_TRUE(FAILED(chain.source->OutputPin()->Connect(chain.sink->InputPin(), &wrongSize)));

    // Nothing of the failed attempts stays behind.
    EXPECT_EQ(chain.Connect(), S_OK);
}

TEST(FilterConformance, GoesThroughEveryStateAndDeliversEveryFrameWithItsProperties)
{
    TestSourceOptions options;
    options.frameCount = 6;
    // Six frames with a discontinuity on frame 1; ExpectFramesAsSent checks that both reach the
    // sink.
    options.discontinuityFrame = 1;
    Chain chain(options);
    ASSERT_EQ(chain.Connect(), S_OK);
    // A freshly connected filter is still stopped.
    EXPECT_EQ(StateOf(chain.source.Get()), State_Stopped);

    chain.Pause();
    EXPECT_EQ(StateOf(chain.source.Get()), State_Paused);
    EXPECT_EQ(StateOf(chain.sink.Get()), State_Paused);
    chain.Run();
    EXPECT_EQ(StateOf(chain.source.Get()), State_Running);
    // Stopping before end of stream could cut frames short, so the test waits for it first.
    ASSERT_TRUE(chain.sink->WaitForEndOfStream());
    chain.Stop();
    EXPECT_EQ(StateOf(chain.source.Get()), State_Stopped);
    EXPECT_EQ(StateOf(chain.sink.Get()), State_Stopped);

    ExpectFramesAsSent(chain.sink->Samples(), options);
    EXPECT_EQ(chain.sink->EndOfStreamCount(), 1);
    // The source delivered every frame it was told to send.
    EXPECT_EQ(chain.source->FramesDelivered(), options.frameCount);
}

TEST(FilterConformance, ConnectionsChangeOnlyWhileStopped)
{
    TestSourceOptions endless;
    endless.frameCount = -1;
    Chain chain(endless);
    ASSERT_EQ(chain.Connect(), S_OK);
    chain.Run();
    // Two samples received show that streaming has begun before the disconnects are tried.
    ASSERT_TRUE(chain.sink->WaitForSamples(2));
    EXPECT_EQ(chain.source->OutputPin()->Disconnect(), VFW_E_NOT_STOPPED);
    EXPECT_EQ(chain.sink->InputPin()->Disconnect(), VFW_E_NOT_STOPPED);
    chain.Stop();

    chain.Disconnect();
    // A second Disconnect on an unconnected pin answers S_FALSE, not an error.
    EXPECT_EQ(chain.source->OutputPin()->Disconnect(), S_FALSE);
    // A non-null dummy, so the test sees ConnectedTo clear it on failure.
    IPin* peer = reinterpret_cast<IPin*>(1);
    EXPECT_EQ(chain.source->OutputPin()->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(peer, nullptr);
    // Unconnected filters change state without streaming.
    chain.Run();
    chain.Stop();
}

TEST(FilterConformance, StreamsAgainAfterReconnectingAndRestarting)
{
    TestSourceOptions options;
    options.frameCount = 3;
    Chain chain(options);
    // Two rounds on the same chain; the sink keeps counting across them, so the wait is for 1 end
    // of stream and then 2.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(chain.Connect(), S_OK);
        chain.Pause();
        chain.Run();
        ASSERT_TRUE(chain.sink->WaitForEndOfStream(round + 1));
        chain.Stop();
        chain.Disconnect();
    }
    // Each run starts the stream over: frame 0 again after the reconnection.
    const auto samples = chain.sink->Samples();
    // Three frames per round twice gives 6, and samples[3] is the first frame of the second round.
    ASSERT_EQ(samples.size(), 6u);
    EXPECT_EQ(samples[3].bytes, samples[0].bytes);
    EXPECT_EQ(chain.sink->EndOfStreamCount(), 2);
}

TEST(FilterConformance, AnswersItsInterfacesPinsAndInfo)
{
    auto sink = RecordingSink::Create();
    // The five interfaces a filter must answer; an IPin query below must fail.
    for (const IID* iid :
        {&IID_IUnknown, &IID_IBaseFilter, &IID_IMediaFilter, &IID_IPersist, &IID_IAMovieSetup}) {
        ComPtr<IUnknown> answered;
        EXPECT_EQ(sink->QueryInterface(*iid, answered.ReceiveVoid()), S_OK);
    }
    ComPtr<IUnknown> none;
    EXPECT_EQ(sink->QueryInterface(IID_IPin, none.ReceiveVoid()), E_NOINTERFACE);
    EXPECT_FALSE(none);

    CLSID clsid {};
    EXPECT_EQ(sink->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_RecordingSink);

    ComPtr<IPin> pin;
    ASSERT_EQ(sink->FindPin(L"In", pin.Receive()), S_OK);
    EXPECT_EQ(pin.Get(), sink->InputPin());
    EXPECT_EQ(sink->FindPin(L"Out", pin.Receive()), VFW_E_NOT_FOUND);

    ComPtr<IEnumPins> pins;
    ASSERT_EQ(sink->EnumPins(pins.Receive()), S_OK);
    // Asks for two pins when the sink has only one, so Next returns S_FALSE with count 1.
    IPin* fetched[2] = {};
    ULONG count = 0;
    EXPECT_EQ(pins->Next(2, fetched, &count), S_FALSE);
    ASSERT_EQ(count, 1u);
    PIN_INFO info {};
    ASSERT_EQ(fetched[0]->QueryPinInfo(&info), S_OK);
    EXPECT_STREQ(info.achName, L"In");
    EXPECT_EQ(info.dir, PINDIR_INPUT);
    EXPECT_EQ(info.pFilter, static_cast<IBaseFilter*>(sink.Get()));
    // QueryPinInfo adds a reference to the filter and Next one to the pin; both are raw pointers,
    // so both are released by hand.
    info.pFilter->Release();
    fetched[0]->Release();

    // A null graph is accepted; the name is kept and reported back, and pGraph stays null, so
    // there is nothing to release.
    ASSERT_EQ(sink->JoinFilterGraph(nullptr, L"Renderer"), S_OK);
    FILTER_INFO filterInfo {};
    ASSERT_EQ(sink->QueryFilterInfo(&filterInfo), S_OK);
    EXPECT_STREQ(filterInfo.achName, L"Renderer");
    EXPECT_EQ(filterInfo.pGraph, nullptr);
}

TEST(FilterConformance, EnumeratesThePinsPreferredTypes)
{
    auto source = TestPushSource::Create();
    ComPtr<IEnumMediaTypes> types;
    ASSERT_EQ(source->OutputPin()->EnumMediaTypes(types.Receive()), S_OK);
    AM_MEDIA_TYPE* first = nullptr;
    // A null fetched-count is allowed when asking for one item; asking for two without it gives
    // E_INVALIDARG further down.
    ASSERT_EQ(types->Next(1, &first, nullptr), S_OK);
    EXPECT_TRUE(CMediaType(*first) == Rgb24Type(8, 4));
    // Frees the format block and the structure that Next allocated.
    DeleteMediaType(first);
    AM_MEDIA_TYPE* more[2] = {};
    // Starts at 7 to show that an exhausted enumerator sets it to 0.
    ULONG fetched = 7;
    EXPECT_EQ(types->Next(2, more, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(types->Next(2, more, nullptr), E_INVALIDARG);

    ComPtr<IEnumMediaTypes> clone;
    // Reset comes before Clone so the clone starts at the beginning: Skip(1) passes the one type
    // and the next Skip finds nothing.
    ASSERT_EQ(types->Reset(), S_OK);
    ASSERT_EQ(types->Clone(clone.Receive()), S_OK);
    EXPECT_EQ(clone->Skip(1), S_OK);
    EXPECT_EQ(clone->Skip(1), S_FALSE);
}

TEST(FilterConformance, InputPinRefusesSamplesWhenStoppedFlushingOrOfARefusedType)
{
    Chain chain;
    ASSERT_EQ(chain.Connect(), S_OK);
    ComPtr<IMemInputPin> input;
    ASSERT_EQ(QueryTo(chain.sink->InputPin(), input), S_OK);
    ComPtr<IMemAllocator> allocator;
    ASSERT_EQ(input->GetAllocator(allocator.Receive()), S_OK);
    // With no source streaming, the test commits the sink's allocator itself; after the sink's
    // Stop it has to commit again.
    ASSERT_EQ(allocator->Commit(), S_OK);
    // Each call takes a fresh buffer and submits it; a null type means the sample carries no type
    // change.
    auto receive = [&](const AM_MEDIA_TYPE* type) {
        ComPtr<IMediaSample> sample;
        EXPECT_EQ(allocator->GetBuffer(sample.Receive(), nullptr, nullptr, 0), S_OK);
        sample->SetMediaType(const_cast<AM_MEDIA_TYPE*>(type));
        return input->Receive(sample.Get());
    };

    // Stopped gives VFW_E_WRONG_STATE, paused gives S_OK, and flushing gives S_FALSE without
    // recording the sample.
    EXPECT_EQ(receive(nullptr), VFW_E_WRONG_STATE);
    ASSERT_EQ(chain.sink->Pause(), S_OK);
    EXPECT_EQ(receive(nullptr), S_OK);
    ASSERT_EQ(chain.sink->InputPin()->BeginFlush(), S_OK);
    EXPECT_EQ(receive(nullptr), S_FALSE);
    ASSERT_EQ(chain.sink->InputPin()->EndFlush(), S_OK);

    // A sample may change the type to one the pin accepts; a refused one stops the stream
    // until the filter stops.
    const CMediaType larger = Rgb24Type(16, 2);
    // A 16 by 2 RGB24 type is accepted, but the same layout as RGB32 is refused. After that
    // refusal even a plain sample gets VFW_E_RUNTIME_ERROR until Stop.
    EXPECT_EQ(receive(&larger), S_OK);
    CMediaType rgb32 = Rgb24Type(8, 4);
    rgb32.SetSubtype(&MEDIASUBTYPE_RGB32);
    EXPECT_EQ(receive(&rgb32), VFW_E_INVALIDMEDIATYPE);
    EXPECT_EQ(receive(nullptr), VFW_E_RUNTIME_ERROR);
    ASSERT_EQ(chain.sink->Stop(), S_OK);
    ASSERT_EQ(chain.sink->Pause(), S_OK);
    ASSERT_EQ(allocator->Commit(), S_OK);
    EXPECT_EQ(receive(nullptr), S_OK);

    const auto samples = chain.sink->Samples();
    // Three accepted samples were recorded: the first while paused, the larger type, and the one
    // after the restart; flushed and refused samples were not.
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_FALSE(samples[0].mediaType.has_value());
    ASSERT_TRUE(samples[1].mediaType.has_value());
    EXPECT_TRUE(*samples[1].mediaType == larger);
}

} // namespace
