#pragma once
// The band colour chosen by SetMessage's colour index: 1 blue, 2 red, any other value black.
// The text on it is opaque white.
#include <cstdint>

namespace filter {

struct BandColor {
    uint8_t alpha, red, green, blue;
};

constexpr BandColor MessageBandColor(int32_t messageColorIndex)
{
    switch (messageColorIndex) {
    case 1:
        return {255, 0, 0, 200};
    case 2:
        return {255, 200, 0, 0};
    default:
        return {255, 0, 0, 0};
    }
}

inline constexpr BandColor kMessageTextColor {255, 255, 255, 255};

} // namespace filter
