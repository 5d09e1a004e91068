#pragma once
// Samples the locked background picture into the prepared background buffer, nearest
// neighbour with one step for both directions, black where the sample falls outside the
// picture.
//
// imageBits: the picture's pixels, 3 bytes each, top row first, rows imageStride bytes
// apart, imageWidth x imageHeight of them. placement: where the picture lands (from
// PlaceStillBackground or PlaceScrollingBackground). pBackgroundBuffer: the buffer filled,
// placement.bgBufferWidth x placement.bgBufferHeight pixels of 3 bytes, top row first.
#include "filter/BackgroundPlacement.h"

#include <cstdint>

namespace filter {

// Called on the streaming thread during the background preparation.
void FillBackground(const uint8_t* imageBits, int32_t imageWidth, int32_t imageHeight, int32_t imageStride,
    const BackgroundPlacement& placement, uint8_t* pBackgroundBuffer);

} // namespace filter
