// The keying stages of a frame: the key-colour estimation on its schedule (with the clip
// margins it brings) and the keying pass above the message band.
#include "filter/CEZrgb24.h"
#include "filter/KeyColor.h"
#include "filter/KeyingSetup.h"

void CEZrgb24::EstimateKeyColor(const uint8_t* frame, int32_t width, int32_t height, int32_t stride)
{
    const KeyColor key = ::EstimateKeyColor(frame, width, height, stride);
    m_keyRed = key.keyRed;
    m_keyGreen = key.keyGreen;
    m_keyBlue = key.keyBlue;
}

void CEZrgb24::KeyColorStage(const uint8_t* frame, int32_t width, int32_t height)
{
    if (!CountFrameForKeyEstimate(m_framesSinceKeyEstimate))
        return;
    EstimateKeyColor(frame, width, height, width * 3);
    // The margins follow the width and clip values as of the last estimation.
    const ClipMargins margins = ComputeClipMargins(width, m_keying.clipLeft, m_keying.clipRight);
    m_clipLeftMargin = margins.clipLeftMargin;
    m_clipRightMargin = margins.clipRightMargin;
}

void CEZrgb24::KeyingStage(uint8_t* frame, int32_t width, int32_t height)
{
    // The band rows are never keyed: the pass starts above them.
    const KeyingPassState state {KeyColor {m_keyRed, m_keyGreen, m_keyBlue}, m_clipLeftMargin,
        m_clipRightMargin, m_blockSize, m_messageBandHeight};
    const BackgroundView background {m_backgroundLoaded, m_pBackgroundBuffer.get(), m_bgBufferWidth,
        m_bgBufferHeight, m_backgroundScrollPos};
    KeyFrame(frame, width, height, m_keying, m_background.showOnlyBackground, state, background,
        {m_pPreviousFrame.get(), m_previousFrameBytes}, m_keyingTables);
}
