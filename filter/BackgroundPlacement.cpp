#include "filter/BackgroundPlacement.h"

#include "filter/Truncate.h"

namespace filter {

namespace {

// ((percent - 100) x extent) / 100 in integers, truncated toward zero; 64-bit so that an
// unchecked setting cannot overflow.
int64_t PercentShift(int32_t percent, int32_t extent)
{
    return ((static_cast<int64_t>(percent) - 100) * extent) / 100;
}

// (200 - zoom) / 100.0: 1.0 at zoom 100.
double ZoomFactor(int32_t zoom)
{
    return static_cast<double>(200 - static_cast<int64_t>(zoom)) / 100.0;
}

} // namespace

BackgroundPlacement PlaceStillBackground(int32_t imageWidth, int32_t imageHeight, int32_t width,
    int32_t height, int32_t backgroundZoom, int32_t backgroundUpDown, int32_t backgroundRightLeft)
{
    BackgroundPlacement p;
    double s = static_cast<double>(imageHeight) / height;
    if (static_cast<double>(imageWidth) / width < s)
        s = static_cast<double>(imageWidth) / width;
    p.backgroundScale = s;

    p.backgroundOffsetY = SaturateToInt32(
        PercentShift(backgroundUpDown, imageHeight) + TruncateToInt32((imageHeight - s * height) * 0.5));
    // No centring term in width: excess width is cut on the right only.
    p.backgroundOffsetX = SaturateToInt32(PercentShift(backgroundRightLeft, imageWidth));

    double f = ZoomFactor(backgroundZoom);
    if (f < 0.01)
        f = 0.01;
    p.step = f * s;

    p.bgBufferWidth = width;
    p.bgBufferHeight = height;
    p.backgroundScrollRange = 0;
    return p;
}

BackgroundPlacement PlaceScrollingBackground(int32_t imageWidth, int32_t imageHeight, int32_t width,
    int32_t height, int32_t backgroundZoom, int32_t backgroundUpDown)
{
    BackgroundPlacement p;
    double s = static_cast<double>(imageHeight) / height;
    const int64_t r = TruncateToInt32(imageWidth - s * width);
    // Less than 10 % of the width left to scroll at full height: show 85 % of the width.
    if ((r * 100) / imageWidth < 10)
        s = static_cast<double>(TruncateToInt32(0.85 * imageWidth)) / width;

    double f = ZoomFactor(backgroundZoom);
    if (f < 0.1)
        f = 0.1;
    if (f > 1.95)
        f = 1.95;
    s = f * s;
    p.backgroundScale = s;

    // Zero or negative when the zoomed picture is no wider than the frame: it stands still.
    p.backgroundScrollRange = TruncateToInt32(imageWidth / s - width);
    // Centred in height at the zoomed scale.
    p.backgroundOffsetY = SaturateToInt32(
        PercentShift(backgroundUpDown, imageHeight) + TruncateToInt32((imageHeight - s * height) * 0.5));
    p.backgroundOffsetX = 0;

    const int64_t widened = static_cast<int64_t>(width) + p.backgroundScrollRange;
    p.bgBufferWidth = widened < width ? width : SaturateToInt32(widened);
    p.bgBufferHeight = height;
    p.step = imageWidth / static_cast<double>(widened);
    return p;
}

} // namespace filter
