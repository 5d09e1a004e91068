/*
 * Runs a graph through connect, pause, run and stop twice: once after the first connection and
 * once after Reconnect. After each state change every filter must report the graph's state, and
 * the two ends of the sink's connection must agree on one media type. Samples received during each
 * run are cut from the sink's full history and passed to the caller's expectation.
 * ExpectFramesAsSent checks such a run against the test push source's pattern bytes, times, media
 * times and flags.
 */
#include "tests/support/filters/GraphConformance.h"

#include "platform/dshow/DshowResults.h"
#include "tests/support/filters/TestVideo.h"

#include <gtest/gtest.h>

namespace testfilters {

namespace {

void ExpectEveryFilterIn(IGraphBuilder* graph, FILTER_STATE want)
{
    ComPtr<IEnumFilters> filters;
    // ASSERT in a void helper returns from this helper only, so a failure here does not stop the
    // caller.
    ASSERT_EQ(graph->EnumFilters(filters.Receive()), S_OK);
    for (ComPtr<IBaseFilter> filter; filters->Next(1, filter.Receive(), nullptr) == S_OK;) {
        FILTER_STATE state = State_Stopped;
        // With timeout 0, GetState may return an intermediate success code, which SUCCEEDED still
        // accepts.
        EXPECT_TRUE(SUCCEEDED(filter->GetState(0, &state)));
        EXPECT_EQ(state, want);
    }
}

void ExpectOneTypeOnBothSides(IPin* input)
{
    ComPtr<IPin> output;
    // Finds the upstream output pin so that its view of the connection type can be compared with
    // the input's.
    ASSERT_EQ(input->ConnectedTo(output.Receive()), S_OK);
    CMediaType received, sent;
    ASSERT_EQ(input->ConnectionMediaType(&received), S_OK);
    ASSERT_EQ(output->ConnectionMediaType(&sent), S_OK);
    EXPECT_TRUE(received == sent);
}

std::vector<ReceivedSample> RunOnce(
    IGraphBuilder* graph, IPin* input, RecordingSink& sink, size_t frames, const FrameFeed& feed)
{
    ComPtr<IMediaControl> control;
    EXPECT_EQ(QueryTo(graph, control), S_OK);
    // Samples left from an earlier run are counted, so this run can wait for its own frames and
    // cut the older ones off.
    const size_t before = sink.SampleCount();
    EXPECT_TRUE(SUCCEEDED(control->Pause()));
    ExpectEveryFilterIn(graph, State_Paused);
    EXPECT_TRUE(SUCCEEDED(control->Run()));
    ExpectEveryFilterIn(graph, State_Running);
    // Without a feed, the frames are expected from a source that pushes them by itself.
    for (size_t index = 0; feed && index < frames; ++index)
        feed(index);
    EXPECT_TRUE(sink.WaitForSamples(before + frames));
    // While the graph runs, both Disconnect and Reconnect must be refused with VFW_E_NOT_STOPPED.
    EXPECT_EQ(input->Disconnect(), VFW_E_NOT_STOPPED);
    EXPECT_EQ(graph->Reconnect(input), VFW_E_NOT_STOPPED);
    EXPECT_EQ(control->Stop(), S_OK);
    ExpectEveryFilterIn(graph, State_Stopped);
    std::vector<ReceivedSample> samples = sink.Samples();
    // With 5 samples left from the first run, this run's result starts at the sixth sample.
    samples.erase(samples.begin(), samples.begin() + static_cast<ptrdiff_t>(before));
    return samples;
}

} // namespace

void CheckGraphConformance(IGraphBuilder* graph, IPin* output, RecordingSink& sink, size_t framesPerRun,
    const RunExpectation& expectRun, const FrameFeed& feed)
{
    IPin* input = sink.InputPin();
    ASSERT_EQ(graph->Connect(output, input), S_OK);
    ExpectOneTypeOnBothSides(input);
    {
        SCOPED_TRACE("first run");
        expectRun(RunOnce(graph, input, sink, framesPerRun, feed));
    }
    // Once the graph is stopped, Reconnect must succeed, and the second run must again deliver
    // framesPerRun samples.
    ASSERT_EQ(graph->Reconnect(input), S_OK);
    ExpectOneTypeOnBothSides(input);
    {
        SCOPED_TRACE("run after Reconnect");
        expectRun(RunOnce(graph, input, sink, framesPerRun, feed));
    }
}

void ExpectFramesAsSent(const std::vector<ReceivedSample>& samples, const TestSourceOptions& options)
{
    ASSERT_EQ(samples.size(), static_cast<size_t>(options.frameCount));
    for (int i = 0; i < options.frameCount; ++i) {
        const ReceivedSample& s = samples[static_cast<size_t>(i)];
        // Tracing the index makes a failure name its frame.
        SCOPED_TRACE(i);
        EXPECT_EQ(s.bytes, PatternFrame(i, options.width, options.height));
        EXPECT_EQ(s.timeResult, S_OK);
        // With frameDuration 333333, frame 2 must have start 666666 and stop 999999.
        EXPECT_EQ(s.start, i * options.frameDuration);
        EXPECT_EQ(s.stop, (i + 1) * options.frameDuration);
        EXPECT_EQ(s.mediaTimeResult, S_OK);
        EXPECT_EQ(s.mediaStart, i);
        EXPECT_EQ(s.mediaStop, i + 1);
        // With syncPointInterval 3, only frames 0, 3, 6 and so on are sync points.
        EXPECT_EQ(s.syncPoint, i % options.syncPointInterval == 0);
        EXPECT_EQ(s.discontinuity, i == options.discontinuityFrame);
        EXPECT_FALSE(s.preroll);
        // No sample may carry a changed media type.
        EXPECT_FALSE(s.mediaType.has_value());
    }
}

} // namespace testfilters
