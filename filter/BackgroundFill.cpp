#include "filter/BackgroundFill.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace filter {

namespace {

// trunc(v) lies in [0, extent) exactly when v > -1 and v < extent; testing the double first
// keeps an out-of-range or NaN sample away from the integer conversion.
bool SampleIndex(double v, int32_t extent, int32_t& index)
{
    if (!(v > -1.0 && v < extent))
        return false;
    index = static_cast<int32_t>(v);
    return true;
}

} // namespace

void FillBackground(const uint8_t* imageBits, int32_t imageWidth, int32_t imageHeight, int32_t imageStride,
    const BackgroundPlacement& placement, uint8_t* pBackgroundBuffer)
{
    const int32_t width = placement.bgBufferWidth;
    const int32_t height = placement.bgBufferHeight;
    if (width <= 0 || height <= 0)
        return;

    // The picture column depends on the buffer column alone: work it out once per column.
    std::vector<ptrdiff_t> columnOffset(static_cast<size_t>(width));
    for (int32_t x = 0; x < width; ++x) {
        int32_t sx;
        columnOffset[x] = SampleIndex(x * placement.step + placement.backgroundOffsetX, imageWidth, sx)
            ? ptrdiff_t {sx} * 3
            : -1;
    }

    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* out = pBackgroundBuffer + rowBytes * y;
        int32_t sy;
        if (!SampleIndex(y * placement.step + placement.backgroundOffsetY, imageHeight, sy)) {
            std::memset(out, 0, rowBytes);
            continue;
        }
        const uint8_t* row = imageBits + static_cast<ptrdiff_t>(sy) * imageStride;
        for (int32_t x = 0; x < width; ++x, out += 3) {
            const ptrdiff_t offset = columnOffset[x];
            if (offset < 0) {
                out[0] = out[1] = out[2] = 0;
            } else {
                out[0] = row[offset];
                out[1] = row[offset + 1];
                out[2] = row[offset + 2];
            }
        }
    }
}

} // namespace filter
