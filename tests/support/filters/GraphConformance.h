#pragma once
// The conformance every filter of the frame path shows inside a graph: the chain between an
// output pin and the recording sink's input connects through the graph with one type on both
// sides of every connection; every filter of the graph pauses, runs and stops with it; no
// connection breaks while it runs; and after Reconnect the chain streams again. The frames of
// each run (bytes, times, media times, flags) are handed to the caller's expectation.
#include "platform/dshow/Graph.h"
#include "tests/support/filters/RecordingSink.h"
#include "tests/support/filters/TestPushSource.h"

#include <functional>
#include <vector>

namespace testfilters {

using RunExpectation = std::function<void(const std::vector<ReceivedSample>& run)>;
// Gives the source frame number index of a run, for sources fed by the test.
using FrameFeed = std::function<void(size_t index)>;

// framesPerRun: how many samples a run waits for before the graph stops. feed, when given, is
// called for each of them once the graph runs.
void CheckGraphConformance(IGraphBuilder* graph, IPin* output, RecordingSink& sink, size_t framesPerRun,
    const RunExpectation& expectRun, const FrameFeed& feed = {});

// The frames of the test push source as it sent them: pattern bytes, times, media times,
// sync points and the one discontinuity, nothing else.
void ExpectFramesAsSent(const std::vector<ReceivedSample>& samples, const TestSourceOptions& options);

} // namespace testfilters
