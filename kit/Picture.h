#pragma once
// A picture as the kit keeps it: bottom-up RGB24 (blue, green, red), rows of width x 3 bytes
// without padding.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

// Pictures larger than this on either side are refused.
inline constexpr int kMaxPictureSide = 8192;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    bool Empty() const { return width <= 0 || height <= 0; }
    void Resize(int w, int h)
    {
        width = w;
        height = h;
        pixels.resize(static_cast<size_t>(w) * h * 3);
    }
};

} // namespace kit
