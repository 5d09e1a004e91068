#pragma once
// The keying filter on its own, its input connected to a test source of the chosen frame
// size so the frame work knows W and H, with its fields open to the test. Frames are given to
// ProcessFrame directly on the test's thread, which plays the streaming thread.
#include "filter/CEZrgb24.h"
#include "tests/support/filters/TestPushSource.h"

#include <vector>

namespace filtertest {

class FilterProbe : public CEZrgb24 {
public:
    FilterProbe()
        : CEZrgb24(nullptr, nullptr)
    {
    }
    using CEZrgb24::m_backgroundLoaded;
    using CEZrgb24::m_backgroundPrepared;
    using CEZrgb24::m_backgroundScrollDir;
    using CEZrgb24::m_backgroundScrollPos;
    using CEZrgb24::m_bgBufferHeight;
    using CEZrgb24::m_bgBufferWidth;
    using CEZrgb24::m_blockSize;
    using CEZrgb24::m_clipLeftMargin;
    using CEZrgb24::m_clipRightMargin;
    using CEZrgb24::m_effectLength;
    using CEZrgb24::m_effectStart;
    using CEZrgb24::m_framesSinceKeyEstimate;
    using CEZrgb24::m_keyBlue;
    using CEZrgb24::m_keyGreen;
    using CEZrgb24::m_keying;
    using CEZrgb24::m_keyRed;
    using CEZrgb24::m_loadedPath;
    using CEZrgb24::m_message;
    using CEZrgb24::m_messageBandHeight;
    using CEZrgb24::m_messageScrolling;
    using CEZrgb24::m_messageScrollPos;
    using CEZrgb24::m_messageScrollStep;
    using CEZrgb24::m_messageStride;
    using CEZrgb24::m_messageTextWidth;
    using CEZrgb24::m_pBackgroundBitmap;
    using CEZrgb24::m_pMessageStrip;
    using CEZrgb24::m_pPreviousFrame;
    using CEZrgb24::m_previousFrameBytes;
};

class KeyingFilterHarness {
public:
    KeyingFilterHarness(LONG width, LONG height);
    ~KeyingFilterHarness();
    KeyingFilterHarness(const KeyingFilterHarness&) = delete;
    KeyingFilterHarness& operator=(const KeyingFilterHarness&) = delete;

    // Connects the input anew to a source of another frame size.
    void Reconnect(LONG width, LONG height);
    // One frame through ProcessFrame, in place.
    HRESULT Process(std::vector<uint8_t>& frame);

    FilterProbe& Filter() { return *m_filter.Get(); }
    IIPEffect& Effect() { return *m_filter.Get(); }

private:
    void Disconnect();

    ComPtr<FilterProbe> m_filter;
    ComPtr<testfilters::TestPushSource> m_source;
};

// A bottom-up RGB24 frame of one colour.
std::vector<uint8_t> UniformFrame(LONG width, LONG height, uint8_t red, uint8_t green, uint8_t blue);

} // namespace filtertest
