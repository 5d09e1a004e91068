#pragma once
// What SetMessage sets, as one group: the setter stores it for the next frame, which takes it
// over whole; the strip is rendered from it and the band drawn by it.
#include <cstdint>
#include <string>

namespace filter {

struct MessageSettings {
    // Show the band; a frame that finds the text empty clears it until the next SetMessage.
    bool showMessage = false;
    // The band reads right to left: band column x lands on frame column W - 1 - x.
    bool mirrorMessage = false;
    // The band colour (MessageBandColor), also shown where the strip has no column to give.
    int32_t messageColorIndex = 0;
    std::wstring messageText;
};

} // namespace filter
