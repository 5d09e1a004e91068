/*
 * Exercises the filter graph served by a COM server, using ScriptedFilter objects from a second
 * server whose pins accept the listed subtypes. Filters are added, connected, run, stopped,
 * removed and released through IGraphBuilder and IMediaControl. Each filter appends its state
 * calls to the fixture's shared m_log, so tests can assert the order in which the graph drives
 * them. For intelligent connection and Render, converter and renderer classes are first registered
 * through IFilterMapper2, so the graph can find and insert them. SetUp gives each test a fresh
 * graph.
 */
#include "platform/dshow/DshowResults.h"
#include "platform/dshow/FilterMapper.h"
#include "platform/dshow/Graph.h"
#include "tests/support/ServerEnvironment.h"
#include "tests/platform/dshow/ScriptedFilter.h"
#include "tests/platform/dshow/ScriptedFilterServer.h"

#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {

// Each PinSpec gives the pin's name, its direction and the subtypes it accepts or offers.
const std::vector<PinSpec> kSourcePins {{L"Out", PINDIR_OUTPUT, {MEDIASUBTYPE_RGB24}}};
const std::vector<PinSpec> kRgb32SourcePins {{L"Out", PINDIR_OUTPUT, {MEDIASUBTYPE_RGB32}}};
const std::vector<PinSpec> kTransformPins {
    {L"In", PINDIR_INPUT, {MEDIASUBTYPE_RGB24}}, {L"Out", PINDIR_OUTPUT, {MEDIASUBTYPE_RGB24}}};
const std::vector<PinSpec> kSinkPins {{L"In", PINDIR_INPUT, {MEDIASUBTYPE_RGB24}}};

// AddRef then Release leaves the count unchanged, and Release's return value is the current count,
// such as 1 when only the caller holds the object.
ULONG References(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

// Both servers are loaded for every test. TearDown releases the control and the graph before the
// base TearDown, so no reference into the graph server is still held when the environment is torn
// down.
class FilterGraphTest : public testsupport::ServerEnvironment {
protected:
    FilterGraphTest()
        : ServerEnvironment({TW_GRAPH_SERVER, TW_SCRIPTED_FILTER_SERVER})
    {
    }
    void SetUp() override
    {
        ServerEnvironment::SetUp();
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, m_graph), S_OK);
        m_control = m_graph.As<IMediaControl>();
        ASSERT_TRUE(m_control);
    }
    void TearDown() override
    {
        m_control.Reset();
        m_graph.Reset();
        ServerEnvironment::TearDown();
    }

    // Every filter made here writes to the same m_log. The name is widened one char at a time,
    // which only suits ASCII names.
    ComPtr<ScriptedFilter> Add(const char* name, const std::vector<PinSpec>& pins)
    {
        ComPtr<ScriptedFilter> filter = ScriptedFilter::Create(name, pins, m_log);
        EXPECT_EQ(
            m_graph->AddFilter(filter.Get(), std::wstring(name, name + std::strlen(name)).c_str()), S_OK);
        return filter;
    }

    // The REGFILTERPINS and REGPINTYPES are static because the REGFILTER2 only points at them. A
    // converter takes RGB32 and gives RGB24, and a renderer has one rendered RGB24 input.
    void Register(REFCLSID clsid, const wchar_t* name, DWORD merit, bool renderer = false)
    {
        static const REGPINTYPES rgb32 {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB32};
        static const REGPINTYPES rgb24 {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB24};
        static const REGFILTERPINS converterPins[]
            = {{L"In", FALSE, FALSE, FALSE, FALSE, nullptr, nullptr, 1, &rgb32},
                {L"Out", FALSE, TRUE, FALSE, FALSE, nullptr, nullptr, 1, &rgb24}};
        static const REGFILTERPINS rendererPin {
            L"In", TRUE, FALSE, FALSE, FALSE, nullptr, nullptr, 1, &rgb24};
        const REGFILTER2 data
            = renderer ? REGFILTER2 {1, merit, 1, &rendererPin} : REGFILTER2 {1, merit, 2, converterPins};
        ComPtr<IFilterMapper2> mapper;
        ASSERT_EQ(CoCreateInstance(CLSID_FilterMapper2, mapper), S_OK);
        ASSERT_EQ(mapper->RegisterFilter(clsid, name, nullptr, nullptr, nullptr, &data), S_OK);
    }

    // Gives names in the graph's enumeration order. QueryFilterInfo returns the graph with a
    // reference, which must be released.
    std::vector<std::wstring> FilterNames()
    {
        std::vector<std::wstring> names;
        ComPtr<IEnumFilters> filters;
        EXPECT_EQ(m_graph->EnumFilters(filters.Receive()), S_OK);
        for (ComPtr<IBaseFilter> filter; filters->Next(1, filter.Receive(), nullptr) == S_OK;) {
            FILTER_INFO info {};
            filter->QueryFilterInfo(&info);
            if (info.pGraph)
                info.pGraph->Release();
            names.push_back(info.achName);
        }
        return names;
    }

    std::shared_ptr<ScriptedFilter::Log> m_log = std::make_shared<ScriptedFilter::Log>();
    ComPtr<IGraphBuilder> m_graph;
    ComPtr<IMediaControl> m_control;
};

} // namespace

// A duplicate name is stored with a " 0001" suffix and returns VFW_S_DUPLICATE_NAME. A null name
// becomes "Filter", and adding the same filter a second time is refused.
TEST_F(FilterGraphTest, AddedFiltersJoinUnderUniqueNamesWithTheClock)
{
    ComPtr<ScriptedFilter> first = Add("Source Filter", kSourcePins);
    ComPtr<ScriptedFilter> second = ScriptedFilter::Create("second", kSourcePins);
    ComPtr<ScriptedFilter> third = ScriptedFilter::Create("third", kSourcePins);
    EXPECT_EQ(m_graph->AddFilter(second.Get(), L"Source Filter"), VFW_S_DUPLICATE_NAME);
    EXPECT_EQ(m_graph->AddFilter(third.Get(), nullptr), S_OK);
    EXPECT_EQ(m_graph->AddFilter(first.Get(), L"Again"), E_INVALIDARG);

    EXPECT_THAT(FilterNames(), ElementsAre(L"Source Filter", L"Source Filter 0001", L"Filter"));
    EXPECT_EQ(first->Graph(), static_cast<IFilterGraph*>(m_graph.Get()));
    EXPECT_TRUE(first->HasClock());
    ComPtr<IBaseFilter> found;
    EXPECT_EQ(m_graph->FindFilterByName(L"Source Filter 0001", found.Receive()), S_OK);
    EXPECT_EQ(found.Get(), static_cast<IBaseFilter*>(second.Get()));
    // Name lookup is case-sensitive, and a failed lookup sets the out pointer to null.
    EXPECT_EQ(m_graph->FindFilterByName(L"source filter", found.Receive()), VFW_E_NOT_FOUND);
    EXPECT_FALSE(found);
}

// Removing the middle filter breaks both of its connections, clears its graph and clock, and drops
// every reference the graph held. A second removal finds nothing.
TEST_F(FilterGraphTest, RemovedFilterIsDisconnectedOnBothSidesAndReleased)
{
    ComPtr<ScriptedFilter> source = Add("Source", kSourcePins);
    ComPtr<ScriptedFilter> transform = Add("Transform", kTransformPins);
    ComPtr<ScriptedFilter> sink = Add("Sink", kSinkPins);
    ASSERT_EQ(m_graph->ConnectDirect(source->Pin(0), transform->Pin(0), nullptr), S_OK);
    ASSERT_EQ(m_graph->ConnectDirect(transform->Pin(1), sink->Pin(0), nullptr), S_OK);

    ASSERT_EQ(m_graph->RemoveFilter(transform.Get()), S_OK);
    ComPtr<IPin> peer;
    EXPECT_EQ(source->Pin(0)->ConnectedTo(peer.Receive()), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(sink->Pin(0)->ConnectedTo(peer.Receive()), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(transform->Pin(0)->ConnectedTo(peer.Receive()), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(transform->Graph(), nullptr);
    EXPECT_FALSE(transform->HasClock());
    EXPECT_EQ(References(transform.Get()), 1u) << "only the test's own reference is left";
    EXPECT_THAT(FilterNames(), ElementsAre(L"Source", L"Sink"));
    EXPECT_EQ(m_graph->RemoveFilter(transform.Get()), VFW_E_NOT_FOUND);
}

// Four distinct refusals: pins given in the wrong direction, a filter outside the graph, no shared
// subtype (RGB32 against RGB24), and a null pin.
TEST_F(FilterGraphTest, ConnectDirectChecksThePins)
{
    ComPtr<ScriptedFilter> source = Add("Source", kRgb32SourcePins);
    ComPtr<ScriptedFilter> sink = Add("Sink", kSinkPins);
    ComPtr<ScriptedFilter> outsider = ScriptedFilter::Create("Outsider", kSinkPins);
    EXPECT_EQ(m_graph->ConnectDirect(sink->Pin(0), source->Pin(0), nullptr), VFW_E_INVALID_DIRECTION);
    EXPECT_EQ(m_graph->ConnectDirect(source->Pin(0), outsider->Pin(0), nullptr), VFW_E_NOT_IN_GRAPH);
    EXPECT_EQ(m_graph->ConnectDirect(source->Pin(0), sink->Pin(0), nullptr), VFW_E_NO_ACCEPTABLE_TYPES);
    EXPECT_EQ(m_graph->ConnectDirect(nullptr, sink->Pin(0), nullptr), E_POINTER);
}

// Filters are added sink first, so the order in the log comes from the connections, not the order
// of adding. Run pauses everything first, and three rounds show the order holds when the graph
// runs again.
TEST_F(FilterGraphTest, StatesChangeFromRenderersUpAndStopFromSourcesDown)
{
    ComPtr<ScriptedFilter> sink = Add("Sink", kSinkPins);
    ComPtr<ScriptedFilter> source = Add("Source", kSourcePins);
    ComPtr<ScriptedFilter> transform = Add("Transform", kTransformPins);
    ASSERT_EQ(m_graph->Connect(source->Pin(0), transform->Pin(0)), S_OK);
    ASSERT_EQ(m_graph->Connect(transform->Pin(1), sink->Pin(0)), S_OK);

    for (int round = 0; round < 3; ++round) {
        m_log->clear();
        ASSERT_EQ(m_control->Run(), S_OK);
        OAFilterState state = -1;
        EXPECT_EQ(m_control->GetState(0, &state), S_OK);
        EXPECT_EQ(state, State_Running);
        EXPECT_EQ(source->State(), State_Running);
        ASSERT_EQ(m_control->Stop(), S_OK);
        EXPECT_EQ(m_control->GetState(0, &state), S_OK);
        EXPECT_EQ(state, State_Stopped);
        EXPECT_THAT(*m_log,
            ElementsAre("Sink:Pause", "Transform:Pause", "Source:Pause", "Sink:Run", "Transform:Run",
                "Source:Run", "Source:Stop", "Transform:Stop", "Sink:Stop"));
    }
}

// The sink may already have paused before the source fails, but afterwards it and the graph report
// stopped. Once the failure is cleared, Run succeeds.
TEST_F(FilterGraphTest, FilterThatFailsToRunStopsTheGraph)
{
    ComPtr<ScriptedFilter> source = Add("Source", kSourcePins);
    ComPtr<ScriptedFilter> sink = Add("Sink", kSinkPins);
    ASSERT_EQ(m_graph->ConnectDirect(source->Pin(0), sink->Pin(0), nullptr), S_OK);
    source->FailRunWith(E_ACCESSDENIED);
    EXPECT_EQ(m_control->Run(), E_ACCESSDENIED);
    EXPECT_EQ(sink->State(), State_Stopped);
    OAFilterState state = -1;
    EXPECT_EQ(m_control->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);
    source->FailRunWith(S_OK);
    EXPECT_EQ(m_control->Run(), S_OK);
}

// Dropping the last graph references while running stops the filters source first, detaches them
// from the graph and releases the graph's references to them.
TEST_F(FilterGraphTest, ReleasingTheGraphStopsAndReleasesEveryFilter)
{
    ComPtr<ScriptedFilter> source = Add("Source", kSourcePins);
    ComPtr<ScriptedFilter> sink = Add("Sink", kSinkPins);
    ASSERT_EQ(m_graph->ConnectDirect(source->Pin(0), sink->Pin(0), nullptr), S_OK);
    ASSERT_EQ(m_control->Run(), S_OK);
    m_log->clear();
    m_control.Reset();
    m_graph.Reset();
    EXPECT_THAT(*m_log, ElementsAre("Source:Stop", "Sink:Stop"));
    EXPECT_EQ(source->Graph(), nullptr);
    EXPECT_EQ(References(source.Get()), 1u);
    EXPECT_EQ(References(sink.Get()), 1u);
}

// With no seekable source, the duration reads as zero. The graph also answers IMediaEventSink.
TEST_F(FilterGraphTest, LiveGraphHasNoDuration)
{
    ComPtr<IMediaPosition> position = m_graph.As<IMediaPosition>();
    ASSERT_TRUE(position);
    double duration = -1;
    EXPECT_EQ(position->get_Duration(&duration), S_OK);
    EXPECT_EQ(duration, 0.0);
    EXPECT_TRUE(m_graph.As<IMediaEventSink>());
}

// Trap is registered with the same pins as the converter. Converter is registered only when its
// merit is non-zero, so merit alone decides which filter is inserted between the RGB32 source and
// the sink.
TEST_F(FilterGraphTest, IntelligentConnectInsertsByMeritAndNeverADoNotUseFilter)
{
    struct Case {
        const char* what;
        DWORD trapMerit;
        DWORD converterMerit; // 0: not registered
        const std::vector<PinSpec>& sinkPins;
        HRESULT result;
        std::vector<std::wstring> filters;
    };
    const std::vector<PinSpec> yuy2Sink {{L"In", PINDIR_INPUT, {MEDIASUBTYPE_YUY2}}};
    // In the last case the converter is inserted and then removed again, because its RGB24 output
    // cannot reach a sink that only takes YUY2.
    const Case cases[] = {
        {"normal converter inserted", MERIT_DO_NOT_USE, MERIT_NORMAL, kSinkPins, S_OK,
            {L"Source", L"Sink", L"Converter"}},
        {"best merit first", MERIT_PREFERRED, MERIT_NORMAL, kSinkPins, S_OK, {L"Source", L"Sink", L"Trap"}},
        {"do-not-use is never inserted", MERIT_DO_NOT_USE, 0, kSinkPins, VFW_E_CANNOT_CONNECT,
            {L"Source", L"Sink"}},
        {"below do-not-use neither", MERIT_SW_COMPRESSOR, 0, kSinkPins, VFW_E_CANNOT_CONNECT,
            {L"Source", L"Sink"}},
        {"a dead end is removed again", MERIT_DO_NOT_USE, MERIT_NORMAL, yuy2Sink, VFW_E_CANNOT_CONNECT,
            {L"Source", L"Sink"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs the fixture's TearDown and SetUp again, so each case starts on a new graph. The
        // fixture's own TearDown still runs once at the end.
        TearDown();
        SetUp();
        Register(CLSID_TestTrap, L"Trap", c.trapMerit);
        if (c.converterMerit)
            Register(CLSID_TestConverter, L"Converter", c.converterMerit);
        ComPtr<ScriptedFilter> source = Add("Source", kRgb32SourcePins);
        ComPtr<ScriptedFilter> sink = Add("Sink", c.sinkPins);
        EXPECT_EQ(m_graph->Connect(source->Pin(0), sink->Pin(0)), c.result);
        EXPECT_EQ(FilterNames(), c.filters);
        ComPtr<IPin> peer;
        // Source and sink are connected exactly when Connect succeeds, so a failure leaves both
        // pins free.
        EXPECT_EQ(SUCCEEDED(source->Pin(0)->ConnectedTo(peer.Receive())), SUCCEEDED(c.result));
        EXPECT_EQ(SUCCEEDED(sink->Pin(0)->ConnectedTo(peer.Receive())), SUCCEEDED(c.result));
    }
}

TEST_F(FilterGraphTest, RenderCompletesTheStreamWithRegisteredFilters)
{
    Register(CLSID_TestConverter, L"Converter", MERIT_NORMAL);
    ComPtr<ScriptedFilter> source = Add("Source", kRgb32SourcePins);
    // A converter alone cannot finish the stream, and the failed attempt leaves no filter behind.
    // Once a renderer is registered, the chain is converter then renderer.
    EXPECT_EQ(m_graph->Render(source->Pin(0)), VFW_E_CANNOT_RENDER) << "a converter alone renders nothing";
    EXPECT_THAT(FilterNames(), ElementsAre(L"Source"));

    Register(CLSID_TestRenderer, L"Renderer", MERIT_NORMAL, true);
    EXPECT_EQ(m_graph->Render(source->Pin(0)), S_OK);
    EXPECT_THAT(FilterNames(), ElementsAre(L"Source", L"Converter", L"Renderer"));
    EXPECT_EQ(m_graph->Render(source->Pin(0)), VFW_E_ALREADY_CONNECTED);
}

TEST_F(FilterGraphTest, ReconnectJoinsTheSamePinsUnderANewlyNegotiatedType)
{
    const std::vector<PinSpec> either {{L"Out", PINDIR_OUTPUT, {MEDIASUBTYPE_RGB24, MEDIASUBTYPE_RGB32}}};
    const std::vector<PinSpec> takesEither {{L"In", PINDIR_INPUT, {MEDIASUBTYPE_RGB24, MEDIASUBTYPE_RGB32}}};
    ComPtr<ScriptedFilter> source = Add("Source", either);
    ComPtr<ScriptedFilter> sink = Add("Sink", takesEither);
    // Returns GUID_NULL for a pin that is not connected, so the checks below double as connection
    // checks.
    const auto subtype = [](IPin* pin) {
        AM_MEDIA_TYPE type {};
        return SUCCEEDED(pin->ConnectionMediaType(&type)) ? type.subtype : GUID_NULL;
    };
    ASSERT_EQ(m_graph->ConnectDirect(source->Pin(0), sink->Pin(0), nullptr), S_OK);
    // RGB24 is picked first, the first subtype that both pins accept.
    EXPECT_EQ(subtype(sink->Pin(0)), MEDIASUBTYPE_RGB24);

    source->SetSubtypes(0, {MEDIASUBTYPE_RGB32});
    EXPECT_EQ(m_graph->Reconnect(sink->Pin(0)), S_OK) << "named by its input pin";
    EXPECT_EQ(subtype(source->Pin(0)), MEDIASUBTYPE_RGB32);
    EXPECT_EQ(subtype(sink->Pin(0)), MEDIASUBTYPE_RGB32);

    source->SetSubtypes(0, {MEDIASUBTYPE_YUY2});
    EXPECT_EQ(m_graph->Reconnect(source->Pin(0)), VFW_E_NO_ACCEPTABLE_TYPES);
    EXPECT_EQ(subtype(source->Pin(0)), GUID_NULL) << "a failed reconnection leaves both pins free";
    EXPECT_EQ(subtype(sink->Pin(0)), GUID_NULL);
    // Once the failed reconnection has left the pins apart, reconnecting finds no connection at
    // all.
    EXPECT_EQ(m_graph->Reconnect(source->Pin(0)), VFW_E_NOT_CONNECTED);
}

// The sink's pause callback calls Reconnect while Run is still in progress. The graph refuses it
// with VFW_E_WRONG_STATE instead of blocking, and Run still completes.
TEST_F(FilterGraphTest, FilterCallingBackIntoAGraphOperationIsRefusedNotDeadlocked)
{
    ComPtr<ScriptedFilter> source = Add("Source", kSourcePins);
    ComPtr<ScriptedFilter> sink = Add("Sink", kSinkPins);
    ASSERT_EQ(m_graph->ConnectDirect(source->Pin(0), sink->Pin(0), nullptr), S_OK);
    HRESULT calledBack = S_OK;
    sink->OnPause([&] { calledBack = m_graph->Reconnect(sink->Pin(0)); });
    EXPECT_EQ(m_control->Run(), S_OK);
    EXPECT_EQ(calledBack, VFW_E_WRONG_STATE);
    EXPECT_EQ(m_control->Stop(), S_OK);
    sink->OnPause(nullptr);
    EXPECT_EQ(m_graph->Reconnect(sink->Pin(0)), S_OK) << "the graph takes operations again";
}
