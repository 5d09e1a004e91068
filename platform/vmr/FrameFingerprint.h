#pragma once
// A 64-bit fingerprint of a frame's picture (its layout and the pixels of every row, not the
// padding), so the renderer tells a frame that repeats the picture shown last (a source
// repeating its newest frame, an idle picture published again) from a new one without
// keeping the old frame. [any thread]
#include "platform/vmr/FrameLayout.h"

#include <cstdint>

namespace vmr {

uint64_t FrameFingerprint(const FrameLayout& layout, const uint8_t* bytes);

} // namespace vmr
