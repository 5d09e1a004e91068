#pragma once
// Copies the band rows of the rendered message strip into the bottom rows of a frame,
// centred or scrolling, mirrored or not. The band replaces the frame's pixels; nothing is
// blended.
#include "filter/MessageSettings.h"

#include <cstdint>

namespace filter {

// Called on the streaming thread once per frame. frame: the bottom-up RGB24 frame of width x
// height pixels, changed in place. pMessageStrip: the rendered strip, top row first,
// kMessageStripWidth pixels of 3 bytes per row, messageStride bytes apart (null: nothing is
// copied). messageBandHeight: the strip rows that form the band. messageTextWidth: the text's
// measured width in pixels. messageScrollPos: the strip column at band column 0 while
// scrolling, unused while centred. Returns the band rows the frame holds from now on, which
// the keying leaves alone: 0 when the message is hidden, else messageBandHeight. The text of
// settings is not read: the strip holds it.
//
// While scrolling, band column x shows strip column (messageScrollPos + x) mod
// messageTextWidth, so the text repeats with the period of its measured width. Only the
// strip's own columns are read: band columns whose source lies beyond them (a frame wider
// than the strip while centred, a text measured wider than it) show the plain band colour.
int32_t OverlayMessageBand(uint8_t* frame, int32_t width, int32_t height, const uint8_t* pMessageStrip,
    int32_t messageStride, int32_t messageBandHeight, int32_t messageTextWidth, int32_t messageScrollPos,
    bool messageScrolling, const MessageSettings& settings);

} // namespace filter
