#pragma once
// Where the background picture lands in the prepared buffer: scale, offsets, sampling step,
// buffer size and scroll range, for a still or a scrolling background.
//
// imageWidth, imageHeight: the picture's size in pixels; width, height: the frame's.
// backgroundZoom, backgroundUpDown, backgroundRightLeft: the size and position sliders in
// percent (100: the picture just covers the frame, centred).
#include <cstdint>

namespace filter {

struct BackgroundPlacement {
    // Buffer pixels per picture pixel.
    double backgroundScale = 0;
    // The picture pixel at the buffer's top-left corner.
    int32_t backgroundOffsetX = 0;
    int32_t backgroundOffsetY = 0;
    // Columns the frame-wide window can slide across the buffer; 0 for a still picture.
    int32_t backgroundScrollRange = 0;
    // The prepared buffer's size in pixels.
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
