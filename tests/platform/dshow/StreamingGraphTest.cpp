// Graphs of streaming filters: the source's thread delivers while the test's thread runs and
// stops the graph.
#include "platform/dshow/Graph.h"
#include "tests/support/ServerEnvironment.h"
#include "tests/support/filters/RecordingSink.h"
#include "tests/support/filters/TestPushSource.h"

#include <gtest/gtest.h>

using testfilters::RecordingSink;
using testfilters::RecordingSinkOptions;
using testfilters::TestPushSource;

namespace {

// Each test builds a fresh graph, with an endless TestPushSource feeding a RecordingSink and the
// graph server registered.
class StreamingGraphTest : public testsupport::ServerEnvironment {
protected:
    StreamingGraphTest()
        : ServerEnvironment({TW_GRAPH_SERVER})
    {
    }
    void Build(RecordingSinkOptions sinkOptions)
    {
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, m_graph), S_OK);
        m_control = m_graph.As<IMediaControl>();
        testfilters::TestSourceOptions endless;
        endless.frameCount = -1;
        m_source = TestPushSource::Create(endless);
        m_sink = RecordingSink::Create(std::move(sinkOptions));
        ASSERT_EQ(m_graph->AddFilter(m_source.Get(), L"Source Filter"), S_OK);
        ASSERT_EQ(m_graph->AddFilter(m_sink.Get(), L"Sink"), S_OK);
        ASSERT_EQ(m_graph->Connect(m_source->OutputPin(), m_sink->InputPin()), S_OK);
    }
    // Interfaces on the graph are released first, then the filters, all before the environment is
    // torn down.
    void TearDown() override
    {
        m_control.Reset();
        m_graph.Reset();
        m_source.Reset();
        m_sink.Reset();
        ServerEnvironment::TearDown();
    }

    ComPtr<IGraphBuilder> m_graph;
    ComPtr<IMediaControl> m_control;
    ComPtr<TestPushSource> m_source;
    ComPtr<RecordingSink> m_sink;
};

} // namespace

TEST_F(StreamingGraphTest, RunsAndStopsRepeatedly)
{
    Build({});
    size_t received = 0;
    // received is read after each Stop, so every round must bring three new samples: if round one
    // ends at 4, round two waits for 7.
    for (int round = 0; round < 5; ++round) {
        ASSERT_EQ(m_control->Run(), S_OK);
        ASSERT_TRUE(m_sink->WaitForSamples(received + 3));
        ASSERT_EQ(m_control->Stop(), S_OK);
        // Stop returning is not enough; the source's thread must also have finished before the
        // next Run.
        EXPECT_TRUE(m_source->WaitForStreamingEnd());
        received = m_sink->SampleCount();
    }
}

TEST_F(StreamingGraphTest, StopReturnsWhileTheSourceWaitsForABuffer)
{
    RecordingSinkOptions holding;
    holding.holdSamples = true;
    Build(std::move(holding));
    ASSERT_EQ(m_control->Run(), S_OK);
    // The sink keeps every sample, so the source's thread soon waits for a free buffer.
    ASSERT_TRUE(m_sink->WaitForSamples(2));
    // The held samples are released only after the stop has completed, so Stop cannot depend on
    // the sink freeing buffers.
    EXPECT_EQ(m_control->Stop(), S_OK);
    EXPECT_TRUE(m_source->WaitForStreamingEnd());
    m_sink->ReleaseHeldSamples();
}

TEST_F(StreamingGraphTest, ReleasingARunningGraphStopsTheSource)
{
    Build({});
    ASSERT_EQ(m_control->Run(), S_OK);
    ASSERT_TRUE(m_sink->WaitForSamples(2));
    // Both references are dropped with no Stop call, leaving the graph to stop the source as it
    // goes away.
    m_control.Reset();
    m_graph.Reset();
    EXPECT_TRUE(m_source->WaitForStreamingEnd());
}

TEST_F(StreamingGraphTest, FilterRemovedFromARunningGraphLeavesTheRestToStopAndReconnect)
{
    for (const bool removeSink : {true, false}) {
        SCOPED_TRACE(removeSink ? "sink removed" : "source removed");
        Build({});
        ASSERT_EQ(m_control->Run(), S_OK);
        ASSERT_TRUE(m_sink->WaitForSamples(2));
        // The cast gives both branches of the conditional the same type.
        IBaseFilter* removed = removeSink ? static_cast<IBaseFilter*>(m_sink.Get()) : m_source.Get();
        ASSERT_EQ(m_graph->RemoveFilter(removed), S_OK);
        FILTER_STATE state = State_Running;
        // Removal alone must stop the filter and break its connection on both pins.
        EXPECT_EQ(removed->GetState(0, &state), S_OK);
        EXPECT_EQ(state, State_Stopped);
        ASSERT_EQ(m_control->Stop(), S_OK);
        EXPECT_TRUE(m_source->WaitForStreamingEnd());
        ComPtr<IPin> peer;
        EXPECT_EQ(m_source->OutputPin()->ConnectedTo(peer.Receive()), VFW_E_NOT_CONNECTED);
        EXPECT_EQ(m_sink->InputPin()->ConnectedTo(peer.Receive()), VFW_E_NOT_CONNECTED);

        // The filter left behind takes a new partner and streams again.
        if (removeSink) {
            m_sink = RecordingSink::Create();
            ASSERT_EQ(m_graph->AddFilter(m_sink.Get(), L"New Sink"), S_OK);
        } else {
            testfilters::TestSourceOptions endless;
            endless.frameCount = -1;
            m_source = TestPushSource::Create(endless);
            ASSERT_EQ(m_graph->AddFilter(m_source.Get(), L"New Source"), S_OK);
        }
        // m_source and m_sink now name the surviving filter and its new partner.
        ASSERT_EQ(m_graph->Connect(m_source->OutputPin(), m_sink->InputPin()), S_OK);
        const size_t before = m_sink->SampleCount();
        ASSERT_EQ(m_control->Run(), S_OK);
        EXPECT_TRUE(m_sink->WaitForSamples(before + 2));
        ASSERT_EQ(m_control->Stop(), S_OK);
        TearDown();
        // Resetting the environment lets the next iteration build a new graph from scratch.
        SetUp();
    }
}
