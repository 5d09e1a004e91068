#pragma once
// Samples the locked background picture into the prepared background buffer, nearest
// neighbour with one step for both directions, black where the sample falls outside the
// picture.
//
// The filter feeds imageBits, imageWidth, imageHeight and imageStride from m_imageBits,
// m_imageWidth, m_imageHeight and m_imageStride (the 24-bit read lock, top row first), the
// placement from PlaceStillBackground / PlaceScrollingBackground, and pBackgroundBuffer
// from m_pBackgroundBuffer (bgBufferWidth x bgBufferHeight x 3 bytes, top row first).
#include "filter/BackgroundPlacement.h"

#include <cstdint>

namespace filter {

// Called on the streaming thread during the background preparation.
void FillBackground(const uint8_t* imageBits, int32_t imageWidth, int32_t imageHeight, int32_t imageStride,
    const BackgroundPlacement& placement, uint8_t* pBackgroundBuffer);

} // namespace filter
