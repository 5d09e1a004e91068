#pragma once
// The sizes of the message band that follow the frame at the time of rendering, and where
// the measured text goes: centred and still, or scrolling from the strip's column 0.
// width and height are the frame's size in pixels.
#include <cstdint>

namespace filter {

// The rendered strip is this wide whatever the frame; a longer text is cut at its edge.
inline constexpr int32_t kMessageStripWidth = 5000;

struct MessageBandSize {
    int32_t stripHeight = 0; // strip rows: trunc(H x 0.1)
    int32_t messageBandHeight = 0; // band rows: trunc(H x 0.08)
    float emSize = 0; // font em size in pixels: band height x 0.8
    int32_t messageScrollStep = 0; // columns per frame: W / 400, at least 1
};

MessageBandSize MeasureMessageBand(int32_t width, int32_t height);

struct MessagePlacement {
    int32_t messageTextWidth = 0;
    bool messageScrolling = false;
    // Centred: the x at which the text is drawn; scrolling: the strip column at band column 0.
    int32_t messageScrollPos = 0;
};

// measuredWidth is the width MeasureString gave for the text; a text as wide as the frame
// scrolls.
MessagePlacement PlaceMessageText(float measuredWidth, int32_t width);

// The strip column at band column 0 on the next frame of a scrolling text: the text moves by
// messageScrollStep columns and repeats after its measured width messageTextWidth (a width
// of 0 or less leaves the position as it is).
int32_t StepMessageScroll(int32_t messageScrollPos, int32_t messageScrollStep, int32_t messageTextWidth);

} // namespace filter
