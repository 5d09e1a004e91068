// The keying pass written plainly, step by step as the keying rules read, with no shortcut:
// the reference that the optimised pass of filter/KeyingPass.cpp must match bit for bit.
#include "tests/filter/keying/ReferenceKeyingPass.h"

#include "tests/filter/keying/ReferenceKeyAlpha.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

struct Sample {
    double red;
    double green;
    double blue;
};

class FrameKeyer {
public:
    FrameKeyer(uint8_t* frame, int32_t width, int32_t blockSize, const KeyingSettings& settings,
        const KeyingPassState& state, const BackgroundView& background, std::span<uint8_t> previousFrame)
        : m_frame(frame)
        , m_width(width)
        , m_blockSize(blockSize)
        , m_settings(settings)
        , m_state(state)
        , m_background(background)
        , m_previousFrame(previousFrame.data())
    {
    }

    void KeyBlock(int32_t x, int32_t y)
    {
        Sample s = SampleBlock(x, y);
        if (m_settings.deNoise)
            s = Smooth(x, y, s);
        if (m_settings.showSelectedAreas)
            PaintBlock(x, y, 255, 0, 0);

        const bool clipColumn = x < m_state.clipLeftMargin || x > m_width - m_state.clipRightMargin;
        const bool green = (std::min(s.green / (s.red + 1), s.green / (s.blue + 1)) > 0.9
                               && s.green > m_settings.restoreBlack + 20.0)
            || clipColumn;
        if (green) {
            const KeyColor& key = m_state.key;
            double red = s.red;
            double blue = s.blue;
            // Shadows on the screen: bring the sample to the key's brightness first.
            if (s.green <= key.keyGreen + 40) {
                red = s.red * key.keyGreen / (s.green + 1);
                blue = s.blue * key.keyGreen / (s.green + 1);
            }
            const double distance = std::sqrt(
                (red - key.keyRed) * (red - key.keyRed) + (blue - key.keyBlue) * (blue - key.keyBlue));
            if (distance < 2.0 * m_settings.restoreWhite || clipColumn) {
                ShowBackground(x, y);
                if (m_settings.showSelectedAreas)
                    PaintBlock(x, y, 0, 255, 0);
                return;
            }
        } else if (!(s.red < s.green + 40 && s.blue < s.green + 40 && s.red > s.blue && s.green > 80)) {
            return;
        }
        Blend(x, y, ReferenceKeyAlpha(s.red, s.green, s.blue, m_state.key, m_settings));
    }

    // Every pixel of the block takes its own background sample.
    void ShowBackground(int32_t x, int32_t y)
    {
        for (int32_t dy = 0; dy < m_blockSize; ++dy)
            for (int32_t dx = 0; dx < m_blockSize; ++dx)
                std::memcpy(Pixel(x + dx, y + dy), BackgroundPixel(x + dx, y + dy), 3);
    }

private:
    uint8_t* Pixel(int32_t x, int32_t y) const { return m_frame + (ptrdiff_t(y) * m_width + x) * 3; }

    const uint8_t* BackgroundPixel(int32_t x, int32_t y) const
    {
        const ptrdiff_t row = m_background.bgBufferHeight - 1 - y;
        return m_background.backgroundBuffer
            + (row * m_background.bgBufferWidth + m_background.backgroundScrollPos + x) * 3;
    }

    // Blocks of two average their four pixels in integers, rounded down.
    Sample SampleBlock(int32_t x, int32_t y) const
    {
        const uint8_t* p = Pixel(x, y);
        if (m_blockSize == 1)
            return {double(p[2]), double(p[1]), double(p[0])};
        const uint8_t* q = Pixel(x, y + 1);
        int32_t sum[3];
        for (int c = 0; c < 3; ++c)
            sum[c] = (p[c] + p[3 + c] + q[c] + q[3 + c]) / 4;
        return {double(sum[2]), double(sum[1]), double(sum[0])};
    }

    // Recursive smoothing against the block's first pixel in the previous frame; only the
    // values used from here on are smoothed, the frame itself is not.
    Sample Smooth(int32_t x, int32_t y, const Sample& s) const
    {
        uint8_t* p = m_previousFrame + (ptrdiff_t(y) * m_width + x) * 3;
        const Sample smoothed {(s.red + 2 * p[2]) / 3, (s.green + 2 * p[1]) / 3, (s.blue + 2 * p[0]) / 3};
        p[0] = uint8_t(smoothed.blue);
        p[1] = uint8_t(smoothed.green);
        p[2] = uint8_t(smoothed.red);
        return smoothed;
    }

    void PaintBlock(int32_t x, int32_t y, uint8_t blue, uint8_t green, uint8_t red)
    {
        for (int32_t dy = 0; dy < m_blockSize; ++dy) {
            for (int32_t dx = 0; dx < m_blockSize; ++dx) {
                uint8_t* p = Pixel(x + dx, y + dy);
                p[0] = blue;
                p[1] = green;
                p[2] = red;
            }
        }
    }

    // Every pixel of the block blends the same foreground over its own background sample.
    void Blend(int32_t x, int32_t y, const KeyAlpha& k)
    {
        const double keep = 1 - k.alpha;
        for (int32_t dy = 0; dy < m_blockSize; ++dy) {
            for (int32_t dx = 0; dx < m_blockSize; ++dx) {
                uint8_t* p = Pixel(x + dx, y + dy);
                const uint8_t* bg = BackgroundPixel(x + dx, y + dy);
                p[0] = uint8_t(bg[0] * keep + k.blue * k.alpha);
                p[1] = uint8_t(bg[1] * keep + k.green * k.alpha);
                p[2] = uint8_t(bg[2] * keep + k.red * k.alpha);
            }
        }
        if (m_settings.showSelectedAreas)
            PaintBlock(x, y, 0, 0, 255);
    }

    uint8_t* m_frame;
    int32_t m_width;
    int32_t m_blockSize;
    const KeyingSettings& m_settings;
    const KeyingPassState& m_state;
    const BackgroundView& m_background;
    uint8_t* m_previousFrame;
};

} // namespace

bool ReferenceKeyFrame(uint8_t* frame, int32_t width, int32_t height, const KeyingSettings& settings,
    bool showOnlyBackground, const KeyingPassState& state, const BackgroundView& background,
    std::span<uint8_t> previousFrame)
{
    if (!settings.useKey || !background.backgroundLoaded)
        return false;
    if (!KeyingBuffersCoverFrame(width, height, settings, state, background, previousFrame))
        return false;

    // Blocks from the band up; with 2 x 2 blocks a last odd column and an odd last row are keyed
    // pixel by pixel.
    const int32_t b = state.blockSize;
    FrameKeyer blocks(frame, width, b, settings, state, background, previousFrame);
    FrameKeyer pixels(frame, width, 1, settings, state, background, previousFrame);
    const auto key = [&](FrameKeyer& keyer, int32_t x, int32_t y) {
        if (showOnlyBackground)
            keyer.ShowBackground(x, y);
        else
            keyer.KeyBlock(x, y);
    };
    int32_t y = state.messageBandHeight;
    for (; y < height - b + 1; y += b) {
        int32_t x = 0;
        for (; x < width - b + 1; x += b)
            key(blocks, x, y);
        for (; x < width; ++x)
            for (int32_t dy = 0; dy < b; ++dy)
                key(pixels, x, y + dy);
    }
    for (; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            key(pixels, x, y);
    return true;
}
