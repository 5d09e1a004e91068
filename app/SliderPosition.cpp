/*
 * Page codes read the slider back, because their position argument carries no position; drags use
 * the argument as given.
 */
#include "app/SliderPosition.h"

std::optional<int> AcceptedSliderPosition(UINT code, UINT position, const CSliderCtrl& slider)
{
    switch (code) {
    case TB_PAGEUP:
    case TB_PAGEDOWN:
        return slider.GetPos();
    case TB_THUMBTRACK:
        return static_cast<int>(position);
    default:
        return std::nullopt;
    }
}
