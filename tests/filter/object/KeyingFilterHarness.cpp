/*
 * Holds one keying filter whose input is connected to a test push source of the chosen frame size,
 * and feeds frames to ProcessFrame through a FakeSample. Reconnect disconnects both pins before
 * connecting a fresh source, and the destructor disconnects too. Process moves the caller's vector
 * into the sample and back, so the filter's writes reach the caller without a copy.
 */
#include "tests/filter/object/KeyingFilterHarness.h"

#include "platform/strmbase/CTransformInputPin.h"
#include "tests/filter/object/FakeSample.h"

#include <gtest/gtest.h>

namespace filtertest {

KeyingFilterHarness::KeyingFilterHarness(LONG width, LONG height)
    : m_filter(ComPtr<FilterProbe>::AddRef(new FilterProbe))
{
    Reconnect(width, height);
}

KeyingFilterHarness::~KeyingFilterHarness()
{
    Disconnect();
}

void KeyingFilterHarness::Disconnect()
{
    // Connected pins hold each other's filters.
    if (m_source) {
        m_source->OutputPin()->Disconnect();
        m_filter->InputPin()->Disconnect();
    }
}

void KeyingFilterHarness::Reconnect(LONG width, LONG height)
{
    Disconnect();
    testfilters::TestSourceOptions options;
    options.width = width;
    options.height = height;
    m_source = testfilters::TestPushSource::Create(options);
    // A refused connection is recorded as a test failure, and the harness carries on.
    if (m_source->OutputPin()->Connect(m_filter->InputPin(), nullptr) != S_OK)
        ADD_FAILURE() << "the keying filter refused the test source";
}

HRESULT KeyingFilterHarness::Process(std::vector<uint8_t>& frame)
{
    FakeSample sample(std::move(frame));
    const HRESULT hr = m_filter->ProcessFrame(&sample);
    frame = std::move(sample.buffer);
    return hr;
}

std::vector<uint8_t> UniformFrame(LONG width, LONG height, uint8_t red, uint8_t green, uint8_t blue)
{
    std::vector<uint8_t> frame(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < frame.size(); i += 3) {
        frame[i] = blue;
        frame[i + 1] = green;
        frame[i + 2] = red;
    }
    return frame;
}

} // namespace filtertest
