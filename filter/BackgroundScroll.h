#pragma once
// One step of the background scroll: the frame-wide window moves one buffer column and
// bounces between columns 0 and the scroll range - 1.
//
// The filter feeds backgroundScrollPos and backgroundScrollDir from m_backgroundScrollPos
// and m_backgroundScrollDir (both updated), width from the frame (W), and bgBufferWidth from
// m_bgBufferWidth. It calls this only while m_backgroundScrollRange > 0.
#include <cstdint>

namespace filter {

// Called on the streaming thread once per frame.
void StepBackgroundScroll(
    int32_t& backgroundScrollPos, int32_t& backgroundScrollDir, int32_t width, int32_t bgBufferWidth);

} // namespace filter
