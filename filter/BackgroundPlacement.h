#pragma once
// Where the background picture lands in the prepared buffer: scale, offsets, sampling step,
// buffer size and scroll range, for a still or a scrolling background.
//
// The filter feeds these from its fields: imageWidth/imageHeight from m_imageWidth and
// m_imageHeight, width/height from the frame (W, H), backgroundZoom, backgroundUpDown and
// backgroundRightLeft from m_backgroundZoom, m_backgroundUpDown and m_backgroundRightLeft.
// The result's members go into the fields of the same name (m_backgroundScale,
// m_backgroundOffsetX, ...); step is a working value of the fill only.
#include <cstdint>

namespace filter {

struct BackgroundPlacement {
    double backgroundScale = 0;
    int32_t backgroundOffsetX = 0;
    int32_t backgroundOffsetY = 0;
    int32_t backgroundScrollRange = 0;
    int32_t bgBufferWidth = 0;
    int32_t bgBufferHeight = 0;
    // Picture pixels per buffer pixel, one step for both directions.
    double step = 0;
};

// The picture covers the whole frame; its excess is cut at the right and equally at top and
// bottom. Zoom scales about the picture point that lands on the buffer's top-left corner.
// All four sizes must be at least 1.
BackgroundPlacement PlaceStillBackground(int32_t imageWidth, int32_t imageHeight, int32_t width,
    int32_t height, int32_t backgroundZoom, int32_t backgroundUpDown, int32_t backgroundRightLeft);

// The picture fills the frame's height and the buffer is wider than the frame by the scroll
// range, so a frame-wide window can slide across it. Right/left has no effect here.
// All four sizes must be at least 1.
BackgroundPlacement PlaceScrollingBackground(int32_t imageWidth, int32_t imageHeight, int32_t width,
    int32_t height, int32_t backgroundZoom, int32_t backgroundUpDown);

} // namespace filter
