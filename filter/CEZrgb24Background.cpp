// The background stages of a frame: preparing the picture for the current settings (with the
// keying set-up that follows it) and the scroll step.
#include "filter/BackgroundPreparation.h"
#include "filter/BackgroundScroll.h"
#include "filter/CEZrgb24.h"
#include "filter/KeyingSetup.h"

#include <cstring>
#include <new>

bool CEZrgb24::PrepareBackgroundStage(const uint8_t* frame, int32_t width, int32_t height)
{
    filter::BackgroundFields fields {m_pBackgroundBitmap, m_backgroundData, m_imageHeight, m_imageWidth,
        m_imageStride, m_imageBits, m_loadedPath, m_backgroundLoaded, m_backgroundPrepared,
        m_pBackgroundBuffer, m_bgBufferWidth, m_bgBufferHeight, m_backgroundScale, m_backgroundOffsetX,
        m_backgroundOffsetY, m_backgroundScrollRange, m_backgroundScrollPos, m_backgroundScrollDir};
    const bool ready = filter::PrepareBackground(m_background, fields, width, height);
    if (!ready)
        return false;

    m_blockSize = KeyingBlockSize(width, m_background.showOnlyBackground);
    // The smoothing starts from this frame as the camera gave it. Without the buffer the
    // smoothing keying refuses the frame rather than read through it.
    const size_t frameBytes = size_t(width) * size_t(height) * 3;
    m_pPreviousFrame.reset(new (std::nothrow) uint8_t[frameBytes]);
    m_previousFrameBytes = m_pPreviousFrame ? frameBytes : 0;
    if (m_pPreviousFrame)
        std::memcpy(m_pPreviousFrame.get(), frame, frameBytes);
    return true;
}

void CEZrgb24::ScrollBackgroundStage(int32_t width)
{
    filter::StepBackgroundScroll(m_backgroundScrollPos, m_backgroundScrollDir, width, m_bgBufferWidth);
}
