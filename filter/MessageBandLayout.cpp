/*
 * Computes the message band's sizes from the frame, places the measured text either centred or
 * scrolling, and advances the scroll position one frame at a time.
 */
#include "filter/MessageBandLayout.h"

#include "filter/Truncate.h"

namespace filter {

MessageBandSize MeasureMessageBand(int32_t width, int32_t height)
{
    MessageBandSize size;
    // Example: H = 1080 gives a 108-row strip, an 86-row band and an em of 68.8.
    size.stripHeight = TruncateToInt32(height * 0.1);
    size.messageBandHeight = TruncateToInt32(height * 0.08);
    size.emSize = static_cast<float>(size.messageBandHeight * 0.8);
    // Example: W = 1920 gives 4 columns per frame. Frames narrower than 400 get 1.
    size.messageScrollStep = width / 400;
    if (size.messageScrollStep < 1)
        size.messageScrollStep = 1;
    return size;
}

MessagePlacement PlaceMessageText(float measuredWidth, int32_t width)
{
    MessagePlacement placement;
    placement.messageTextWidth = TruncateToInt32(measuredWidth);
    if (placement.messageTextWidth < width) {
        placement.messageScrolling = false;
        // Example: width 1920 and a text 1000 wide place the text at 460.
        placement.messageScrollPos = (width - placement.messageTextWidth) / 2;
    } else {
        placement.messageScrolling = true;
        placement.messageScrollPos = 0;
    }
    return placement;
}

int32_t StepMessageScroll(int32_t messageScrollPos, int32_t messageScrollStep, int32_t messageTextWidth)
{
    if (messageTextWidth <= 0)
        return messageScrollPos;
    // The sum is taken in 64 bits so it cannot overflow. Example: position 998, step 4, width 1000
    // gives 2.
    return static_cast<int32_t>(
        (static_cast<int64_t>(messageScrollPos) + messageScrollStep) % messageTextWidth);
}

} // namespace filter
