#include "filter/MessageOverlay.h"

#include "filter/MessageBandColor.h"
#include "filter/MessageBandLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace filter {

namespace {

// Band columns [x, x + count) show strip columns [column, column + count), or the plain band
// colour where column is -1.
struct Run {
    int32_t x, column, count;
};

// The runs are the same for every band row: worked out once, they leave a row to plain copies.
std::vector<Run> BandRuns(
    int32_t width, int32_t messageTextWidth, int32_t messageScrollPos, bool messageScrolling)
{
    std::vector<Run> runs;
    if (!messageScrolling) {
        const int32_t shown = std::min(width, kMessageStripWidth);
        runs.push_back({0, 0, shown});
        if (width > shown)
            runs.push_back({shown, -1, width - shown});
        return runs;
    }
    // Column (pos + x) mod the measured width: the text repeats after its measured width. Of a
    // text measured wider than the strip, the columns past the strip show the plain colour.
    int32_t column = messageScrollPos % messageTextWidth;
    if (column < 0)
        column += messageTextWidth;
    for (int32_t x = 0; x < width;) {
        const int32_t count = std::min(messageTextWidth - column, width - x);
        const int32_t held = std::clamp(kMessageStripWidth - column, 0, count);
        if (held > 0)
            runs.push_back({x, column, held});
        if (count > held)
            runs.push_back({x + held, -1, count - held});
        x += count;
        column = 0;
    }
    return runs;
}

} // namespace

int32_t OverlayMessageBand(uint8_t* frame, int32_t width, int32_t height, const uint8_t* pMessageStrip,
    int32_t messageStride, int32_t messageBandHeight, int32_t messageTextWidth, int32_t messageScrollPos,
    bool messageScrolling, const MessageSettings& settings)
{
    if (!settings.showMessage)
        return 0;
    if (!pMessageStrip || width <= 0 || (messageScrolling && messageTextWidth <= 0))
        return messageBandHeight;

    const BandColor color = MessageBandColor(settings.messageColorIndex);
    const uint8_t plain[3] = {color.blue, color.green, color.red};
    const auto runs = BandRuns(width, messageTextWidth, messageScrollPos, messageScrolling);
    const int32_t rows = std::min(messageBandHeight, height);
    const size_t rowBytes = size_t(width) * 3;

    for (int32_t y = 0; y < rows; ++y) {
        // The strip's top row lands on the band's top row, so the band stands upright.
        const uint8_t* source = pMessageStrip + ptrdiff_t(messageBandHeight - 1 - y) * messageStride;
        uint8_t* row = frame + rowBytes * y;
        for (const Run& run : runs) {
            const uint8_t* from = run.column < 0 ? nullptr : source + ptrdiff_t(run.column) * 3;
            if (!settings.mirrorMessage) {
                uint8_t* to = row + ptrdiff_t(run.x) * 3;
                if (from) {
                    std::memcpy(to, from, size_t(run.count) * 3);
                } else {
                    for (int32_t i = 0; i < run.count; ++i)
                        std::memcpy(to + ptrdiff_t(i) * 3, plain, 3);
                }
                continue;
            }
            // Mirrored: band column x lands on frame column W - 1 - x.
            uint8_t* to = row + ptrdiff_t(width - 1 - run.x) * 3;
            for (int32_t i = 0; i < run.count; ++i, to -= 3)
                std::memcpy(to, from ? from + ptrdiff_t(i) * 3 : plain, 3);
        }
    }
    return messageBandHeight;
}

} // namespace filter
