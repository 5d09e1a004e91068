#pragma once
// One step of the background scroll: the frame-wide window moves one buffer column and
// bounces between columns 0 and the scroll range - 1.
//
// backgroundScrollPos: the buffer column at the frame's left edge; backgroundScrollDir: +1
// moving right, -1 moving left (both updated); width: the frame's width; bgBufferWidth: the
// prepared buffer's. Only meant for a scrolling background (a scroll range above 0).
#include <cstdint>

namespace filter {

// Called on the streaming thread once per frame.
void StepBackgroundScroll(
    int32_t& backgroundScrollPos, int32_t& backgroundScrollDir, int32_t width, int32_t bgBufferWidth);

} // namespace filter
