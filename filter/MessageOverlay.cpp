#include "filter/MessageOverlay.h"

#include "filter/MessageBandColor.h"
#include "filter/MessageBandLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace filter {

namespace {

// Strip column shown at band column x, or -1 where the band lies beyond the strip.
int32_t SourceColumn(int32_t x, int32_t period, int32_t messageScrollPos, bool messageScrolling)
{
    if (!messageScrolling)
        return x < kMessageStripWidth ? x : -1;
    // The text repeats after its measured width; one wider than the strip repeats what the
    // strip holds of it.
    return static_cast<int32_t>((static_cast<int64_t>(messageScrollPos) + x) % period);
}

} // namespace

void OverlayMessageBand(uint8_t* frame, int32_t width, int32_t height, const uint8_t* pMessageStrip,
    int32_t messageStride, int32_t& messageBandHeight, int32_t messageTextWidth, int32_t messageScrollPos,
    bool messageScrolling, const MessageOverlaySettings& settings)
{
    if (!settings.showMessage) {
        messageBandHeight = 0;
        return;
    }
    if (!pMessageStrip || width <= 0 || (messageScrolling && messageTextWidth <= 0))
        return;

    const BandColor color = MessageBandColor(settings.messageColorIndex);
    const uint8_t plain[3] = {color.blue, color.green, color.red};
    const int32_t period = std::min(messageTextWidth, kMessageStripWidth);
    const int32_t rows = std::min(messageBandHeight, height);
    const size_t rowBytes = static_cast<size_t>(width) * 3;

    for (int32_t y = 0; y < rows; ++y) {
        // The strip's top row lands on the band's top row, so the band stands upright.
        const uint8_t* source
            = pMessageStrip + static_cast<ptrdiff_t>(messageBandHeight - 1 - y) * messageStride;
        uint8_t* row = frame + rowBytes * y;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t column = SourceColumn(x, period, messageScrollPos, messageScrolling);
            const uint8_t* pixel = column < 0 ? plain : source + static_cast<ptrdiff_t>(column) * 3;
            const int32_t target = settings.mirrorMessage ? width - 1 - x : x;
            std::memcpy(row + static_cast<ptrdiff_t>(target) * 3, pixel, 3);
        }
    }
}

} // namespace filter
