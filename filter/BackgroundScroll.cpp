/*
 * Moves the scroll window one column per call, turning at either buffer end.
 */
#include "filter/BackgroundScroll.h"

namespace filter {

void StepBackgroundScroll(
    int32_t& backgroundScrollPos, int32_t& backgroundScrollDir, int32_t width, int32_t bgBufferWidth)
{
    backgroundScrollPos += backgroundScrollDir;
    // Summed in 64 bits so position plus width cannot overflow.
    if (static_cast<int64_t>(backgroundScrollPos) + width >= static_cast<int64_t>(bgBufferWidth) - 1)
        backgroundScrollDir = -1;
    if (backgroundScrollPos == 0)
        backgroundScrollDir = +1;
}

} // namespace filter
