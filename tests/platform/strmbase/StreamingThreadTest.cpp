// The threading rule: stopping never waits forever for a streaming thread, whichever filter
// stops first and wherever the thread is (waiting for a buffer, inside a transform).
#include "platform/strmbase/CTransformFilter.h"
#include "platform/strmbase/CTransformInputPin.h"
#include "platform/strmbase/CTransformOutputPin.h"
#include "tests/support/filters/CopyTransform.h"
#include "tests/support/filters/RecordingSink.h"
#include "tests/support/filters/TestPushSource.h"

#include <gtest/gtest.h>

using namespace testfilters;

namespace {

TEST(StreamingThread, StopFreesASourceWaitingForABufferWhicheverFilterStopsFirst)
{
    for (const bool sourceFirst : {true, false}) {
        SCOPED_TRACE(sourceFirst);
        TestSourceOptions endless;
        endless.frameCount = -1;
        endless.buffers = 2;
        RecordingSinkOptions hoarding;
        hoarding.holdSamples = true;
        auto source = TestPushSource::Create(endless);
        auto sink = RecordingSink::Create(hoarding);
        ASSERT_EQ(source->OutputPin()->Connect(sink->InputPin(), nullptr), S_OK);
        ASSERT_EQ(sink->Run(0), S_OK);
        ASSERT_EQ(source->Run(0), S_OK);
        // Both buffers are held downstream: the source thread now waits in GetBuffer.
        ASSERT_TRUE(sink->WaitForSamples(2));
        if (sourceFirst) {
            EXPECT_EQ(source->Stop(), S_OK);
            EXPECT_EQ(sink->Stop(), S_OK);
        } else {
            EXPECT_EQ(sink->Stop(), S_OK);
            EXPECT_EQ(source->Stop(), S_OK);
        }
        EXPECT_EQ(sink->SampleCount(), 2u);
        sink->ReleaseHeldSamples();
        source->OutputPin()->Disconnect();
        sink->InputPin()->Disconnect();
    }
}

TEST(StreamingThread, RunsAndStopsRepeatedlyThroughATransformWhileFramesFlow)
{
    TestSourceOptions endless;
    endless.frameCount = -1;
    auto source = TestPushSource::Create(endless);
    auto transform = ComPtr<CopyTransform>::AddRef(new CopyTransform);
    auto sink = RecordingSink::Create();
    ASSERT_EQ(source->OutputPin()->Connect(transform->InputPin(), nullptr), S_OK);
    ASSERT_EQ(transform->OutputPin()->Connect(sink->InputPin(), nullptr), S_OK);
    CBaseFilter* downstreamFirst[] = {sink.Get(), transform.Get(), source.Get()};
    for (int cycle = 0; cycle < 20; ++cycle) {
        for (CBaseFilter* filter : downstreamFirst)
            ASSERT_EQ(filter->Run(0), S_OK);
        ASSERT_TRUE(sink->WaitForSamples(sink->SampleCount() + 3));
        // Half the cycles stop the source last, half first, with frames in flight either way.
        if (cycle % 2) {
            for (CBaseFilter* filter : downstreamFirst)
                ASSERT_EQ(filter->Stop(), S_OK);
        } else {
            for (int i = 2; i >= 0; --i)
                ASSERT_EQ(downstreamFirst[i]->Stop(), S_OK);
        }
    }
    for (IPin* pin : {source->OutputPin(), static_cast<IPin*>(transform->InputPin()),
             static_cast<IPin*>(transform->OutputPin()), sink->InputPin()})
        ASSERT_EQ(pin->Disconnect(), S_OK);
}

} // namespace
