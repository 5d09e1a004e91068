#pragma once
// What a test reads of a video-input device to tell it from another of the same name.
#include "platform/com/Moniker.h"

namespace testfilters {

// The width of the first format the device's "Capture" pin offers; 0 where the device does not
// bind or offers none.
LONG FirstCaptureWidth(IMoniker* device);

} // namespace testfilters
