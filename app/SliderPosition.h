#pragma once
// Which slider notifications the settings dialogs act on: a page step (a click in the channel,
// Page Up, Page Down), with the position read back from the slider, and each movement of a
// dragged thumb, with the position that comes with it. Arrow keys, Home, End and the end of a
// drag move the thumb but change no setting. User-interface thread only.
#include "platform/mfc/Controls.h"

#include <optional>

// The position to store for a notification of code, or nothing for a code that stores none.
std::optional<int> AcceptedSliderPosition(UINT code, UINT position, const CSliderCtrl& slider);
