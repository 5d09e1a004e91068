#include "filter/KeyingPass.h"

#include "filter/KeyAlpha.h"
#include "filter/KeyingGroups.h"

#include <cmath>
#include <cstddef>
#include <cstring>

// The pass touches every pixel of every frame, so its two tests avoid divisions and the square
// root: the green test is a comparison of whole channel steps against limits worked out once per
// set of keying values, the distance test is decided by multiplications where the answer is clear
// by a wide margin and by the exact arithmetic itself on close calls, and the key alpha of a
// colour met before is looked up. Every outcome is the one the plain formulas give.

namespace {

// A sample in channel steps (KeyingTables): the colour without smoothing, three times the
// smoothed colour with it.
struct Sample {
    int32_t red;
    int32_t green;
    int32_t blue;
};

// The pixels of one row a group kernel decides at once.
constexpr int32_t kGroupPixels = 8;

class BlockKeyer {
public:
    BlockKeyer(
        int32_t width, const KeyingSettings& settings, const KeyingPassState& state, KeyingTables& tables)
        : m_width(width)
        , m_tables(tables)
        , m_key(state.key)
        , m_clipLeftMargin(state.clipLeftMargin)
        , m_clipRightMargin(state.clipRightMargin)
        , m_nearLimit(2.0 * settings.restoreWhite)
        , m_normaliseLimit(state.key.keyGreen + 40)
    {
        tables.Follow(state.key, settings);
        m_groups = {tables.GreenLimits(), tables.GreenScales(), tables.LastNormalisedGreen(),
            m_key.keyRed, m_key.keyBlue, m_nearLimit * m_nearLimit, m_nearLimit > 0, settings.deNoise};
    }

    const GroupTables& Groups() const { return m_groups; }

    // Whether the group of kGroupPixels pixels from column x holds no clip column and can be
    // read whole (the kernels read 4 bytes past it).
    bool GroupFits(int32_t x) const
    {
        return x >= m_clipLeftMargin && x + kGroupPixels - 1 <= m_width - m_clipRightMargin
            && x + kGroupPixels + 2 <= m_width;
    }

    bool IsClipColumn(int32_t x) const { return x < m_clipLeftMargin || x > m_width - m_clipRightMargin; }

    // G / (R + 1) > 0.9 and G / (B + 1) > 0.9 (the smaller above 0.9), and G above the dark limit.
    bool LooksGreen(const Sample& s) const
    {
        const int32_t limit = m_tables.GreenLimit(s.green);
        return s.red < limit && s.blue < limit;
    }

    // The distance of the brightness-normalised red and blue to the key's is below the limit.
    bool NearKey(const Sample& s) const
    {
        if (!(m_nearLimit > 0))
            return false;
        const double green = m_tables.Value(s.green);
        double red = m_tables.Value(s.red);
        double blue = m_tables.Value(s.blue);
        const bool normalise = green <= m_normaliseLimit;
        if (normalise) {
            const double scale = m_tables.GreenScale(s.green);
            red *= scale;
            blue *= scale;
        }
        const double sum
            = (red - m_key.keyRed) * (red - m_key.keyRed) + (blue - m_key.keyBlue) * (blue - m_key.keyBlue);
        const double limit2 = m_nearLimit * m_nearLimit;
        const double guard = 1e-7 * (sum + limit2);
        if (sum < limit2 - guard)
            return true;
        if (sum > limit2 + guard)
            return false;
        if (normalise) {
            red = m_tables.Value(s.red) * m_key.keyGreen / (green + 1);
            blue = m_tables.Value(s.blue) * m_key.keyGreen / (green + 1);
        }
        return std::sqrt((red - m_key.keyRed) * (red - m_key.keyRed)
                   + (blue - m_key.keyBlue) * (blue - m_key.keyBlue))
            < m_nearLimit;
    }

    bool IsSpill(const Sample& s) const
    {
        const double red = m_tables.Value(s.red);
        const double green = m_tables.Value(s.green);
        const double blue = m_tables.Value(s.blue);
        return red < green + 40 && blue < green + 40 && red > blue && green > 80;
    }

    const KeyAlpha& Alpha(const Sample& s) const { return m_tables.Alpha(s.red, s.green, s.blue); }

private:
    int32_t m_width;
    KeyingTables& m_tables;
    KeyColor m_key;
    int32_t m_clipLeftMargin;
    int32_t m_clipRightMargin;
    double m_nearLimit; // in doubles, so no slider value overflows
    double m_normaliseLimit;
    GroupTables m_groups;
};

void Paint(uint8_t* p, uint8_t blue, uint8_t green, uint8_t red)
{
    p[0] = blue;
    p[1] = green;
    p[2] = red;
}

void BlendPixel(uint8_t* p, const uint8_t* bg, const KeyAlpha& k)
{
    const double keep = 1 - k.alpha;
    p[0] = uint8_t(bg[0] * keep + k.blue * k.alpha);
    p[1] = uint8_t(bg[1] * keep + k.green * k.alpha);
    p[2] = uint8_t(bg[2] * keep + k.red * k.alpha);
}

// The sample of the block whose first pixel is p (its row above starting at q): the pixel, or
// the four pixels' mean per channel rounded down; with smoothing, (sample + 2 * previous) / 3
// kept in thirds, and the previous frame takes it truncated.
template <int B> Sample TakeSample(const uint8_t* p, const uint8_t* q, uint8_t* previous)
{
    Sample s;
    if constexpr (B == 1) {
        s = {p[2], p[1], p[0]};
    } else {
        s = {(p[2] + p[5] + q[2] + q[5]) / 4, (p[1] + p[4] + q[1] + q[4]) / 4,
            (p[0] + p[3] + q[0] + q[3]) / 4};
    }
    if (previous != nullptr) {
        s = {s.red + 2 * previous[2], s.green + 2 * previous[1], s.blue + 2 * previous[0]};
        Paint(previous, uint8_t(s.blue / 3), uint8_t(s.green / 3), uint8_t(s.red / 3));
    }
    return s;
}

// Keys the block of size B (1, or 2 for a 2 x 2 block whose second row is the row above) at
// column x with its sample s: p, q its first pixels in the row and the row above, bg, bgAbove
// their background samples.
template <int B>
void KeyBlock(const BlockKeyer& keyer, bool markers, int32_t x, const Sample& s, uint8_t* p, uint8_t* q,
    const uint8_t* bg, const uint8_t* bgAbove)
{
    const bool clipColumn = keyer.IsClipColumn(x);
    const bool green = clipColumn || keyer.LooksGreen(s);
    if (green && (clipColumn || keyer.NearKey(s))) {
        std::memcpy(p, bg, 3 * B);
        if constexpr (B == 2)
            std::memcpy(q, bgAbove, 6);
        if (markers) {
            for (int i = 0; i < B; ++i) {
                Paint(p + 3 * i, 0, 255, 0);
                if constexpr (B == 2)
                    Paint(q + 3 * i, 0, 255, 0);
            }
        }
        return;
    }
    if (green || keyer.IsSpill(s)) {
        const KeyAlpha& k = keyer.Alpha(s);
        for (int i = 0; i < B; ++i) {
            BlendPixel(p + 3 * i, bg + 3 * i, k);
            if constexpr (B == 2)
                BlendPixel(q + 3 * i, bgAbove + 3 * i, k);
            if (markers) {
                Paint(p + 3 * i, 0, 0, 255);
                if constexpr (B == 2)
                    Paint(q + 3 * i, 0, 0, 255);
            }
        }
        return;
    }
    // Kept blocks keep the camera colour, or the marker blue.
    if (markers) {
        for (int i = 0; i < B; ++i) {
            Paint(p + 3 * i, 255, 0, 0);
            if constexpr (B == 2)
                Paint(q + 3 * i, 255, 0, 0);
        }
    }
}

// One row of a pass: the blocks whose first pixels are columns xBegin, xBegin + B, ... before
// xEnd. previousRow: the smoothing's row, or nullptr without smoothing.
template <int B> class RowKeyer {
public:
    RowKeyer(const BlockKeyer& keyer, const KeyingSettings& settings, uint8_t* row, uint8_t* rowAbove,
        const uint8_t* bgRow, const uint8_t* bgRowAbove, uint8_t* previousRow)
        : m_keyer(keyer)
        , m_markers(settings.showSelectedAreas)
        , m_row(row)
        , m_rowAbove(rowAbove)
        , m_bgRow(bgRow)
        , m_bgRowAbove(bgRowAbove)
        , m_previousRow(previousRow)
    {
    }

    // Block by block.
    void KeyBlocks(int32_t xBegin, int32_t xEnd) const
    {
        for (int32_t x = xBegin; x + B <= xEnd; x += B)
            Key(x, TakeSample<B>(Pixel(m_row, x), Pixel(m_rowAbove, x), Previous(x)));
    }

    // Whole groups decided at once where the group kernels run: plainly screen groups take
    // their background, plainly subject groups stay, the others go block by block with the
    // samples the kernel took (and smoothed). Markers always go block by block.
    void KeyGroups(int32_t xBegin, int32_t xEnd) const
    {
        const GroupKernels* kernels = ActiveGroupKernels();
        if (kernels == nullptr || m_markers) {
            KeyBlocks(xBegin, xEnd);
            return;
        }
        constexpr int32_t kBlocks = kGroupPixels / B;
        int32_t x = xBegin;
        while (x + B <= xEnd) {
            if (x + kGroupPixels > xEnd || !m_keyer.GroupFits(x)) {
                KeyBlocks(x, x + B);
                x += B;
                continue;
            }
            uint8_t* p = Pixel(m_row, x);
            uint8_t* q = Pixel(m_rowAbove, x);
            GroupSamples samples;
            const GroupVerdict verdict = B == 1
                ? kernels->pixels(p, Previous(x), m_keyer.Groups(), samples)
                : kernels->blocks(p, q, Previous(x), m_keyer.Groups(), samples);
            if (verdict == GroupVerdict::Screen) {
                std::memcpy(p, Pixel(m_bgRow, x), kGroupPixels * 3);
                if constexpr (B == 2)
                    std::memcpy(q, Pixel(m_bgRowAbove, x), kGroupPixels * 3);
            } else if (verdict == GroupVerdict::Mixed) {
                for (int32_t i = 0; i < kBlocks; ++i)
                    Key(x + i * B, {samples.red[i], samples.green[i], samples.blue[i]});
            }
            x += kGroupPixels;
        }
    }

private:
    template <typename Byte> static Byte* Pixel(Byte* row, int32_t x) { return row + ptrdiff_t(x) * 3; }
    uint8_t* Previous(int32_t x) const { return m_previousRow ? Pixel(m_previousRow, x) : nullptr; }

    void Key(int32_t x, const Sample& s) const
    {
        KeyBlock<B>(m_keyer, m_markers, x, s, Pixel(m_row, x), Pixel(m_rowAbove, x), Pixel(m_bgRow, x),
            Pixel(m_bgRowAbove, x));
    }

    const BlockKeyer& m_keyer;
    bool m_markers;
    uint8_t* m_row;
    uint8_t* m_rowAbove;
    const uint8_t* m_bgRow;
    const uint8_t* m_bgRowAbove;
    uint8_t* m_previousRow;
};

// Rows of blocks from the band up. With 2 x 2 blocks a last odd column and an odd last row are
// keyed pixel by pixel, as a frame keyed in single pixels keys them, so no camera colour is left
// along the edges.
template <int B>
void KeyRows(uint8_t* frame, int32_t width, int32_t height, const KeyingSettings& settings,
    const KeyingPassState& state, const BackgroundView& background, uint8_t* previousFrame,
    KeyingTables& tables)
{
    const BlockKeyer keyer(width, settings, state, tables);
    const ptrdiff_t stride = ptrdiff_t(width) * 3;
    const ptrdiff_t bgStride = ptrdiff_t(background.bgBufferWidth) * 3;
    // Frame row y shows background buffer row bgBufferHeight - 1 - y: the frame is bottom-up,
    // the background top-down.
    const uint8_t* bgColumn0 = background.backgroundBuffer + ptrdiff_t(background.backgroundScrollPos) * 3;
    const auto bgRowOf
        = [&](int32_t y) { return bgColumn0 + (background.bgBufferHeight - 1 - y) * bgStride; };
    const auto previousRowOf
        = [&](int32_t y) { return settings.deNoise ? previousFrame + y * stride : nullptr; };
    const auto keyPixels = [&](int32_t y, int32_t xBegin, int32_t xEnd) {
        uint8_t* row = frame + y * stride;
        RowKeyer<1>(keyer, settings, row, row, bgRowOf(y), bgRowOf(y), previousRowOf(y))
            .KeyBlocks(xBegin, xEnd);
    };

    const int32_t blockColumnsEnd = width - width % B;
    int32_t y = state.messageBandHeight;
    for (; y + B <= height; y += B) {
        RowKeyer<B>(keyer, settings, frame + y * stride, frame + (y + B - 1) * stride, bgRowOf(y),
            bgRowOf(y + B - 1), previousRowOf(y))
            .KeyGroups(0, blockColumnsEnd);
        if (blockColumnsEnd < width) {
            for (int32_t dy = 0; dy < B; ++dy)
                keyPixels(y + dy, blockColumnsEnd, width);
        }
    }
    if (y < height)
        keyPixels(y, 0, width);
}

// Every pixel above the band shows its own background sample.
void ShowBackgroundOnly(uint8_t* frame, int32_t width, int32_t height, const KeyingPassState& state,
    const BackgroundView& background)
{
    const ptrdiff_t stride = ptrdiff_t(width) * 3;
    const ptrdiff_t bgStride = ptrdiff_t(background.bgBufferWidth) * 3;
    const uint8_t* bgColumn0 = background.backgroundBuffer + ptrdiff_t(background.backgroundScrollPos) * 3;
    for (int32_t y = state.messageBandHeight; y < height; ++y)
        std::memcpy(frame + y * stride, bgColumn0 + (background.bgBufferHeight - 1 - y) * bgStride,
            size_t(width) * 3);
}

} // namespace

bool KeyingBuffersCoverFrame(int32_t width, int32_t height, const KeyingSettings& settings,
    const KeyingPassState& state, const BackgroundView& background, std::span<uint8_t> previousFrame)
{
    if (width <= 0 || height <= 0 || (state.blockSize != 1 && state.blockSize != 2)
        || state.messageBandHeight < 0)
        return false;
    if (background.backgroundBuffer == nullptr || background.bgBufferHeight < height
        || background.backgroundScrollPos < 0
        || int64_t {background.backgroundScrollPos} + width > background.bgBufferWidth)
        return false;
    const size_t frameBytes = size_t(width) * size_t(height) * 3;
    return !settings.deNoise || previousFrame.size() >= frameBytes;
}

bool KeyFrame(uint8_t* frame, int32_t width, int32_t height, const KeyingSettings& settings,
    bool showOnlyBackground, const KeyingPassState& state, const BackgroundView& background,
    std::span<uint8_t> previousFrame, KeyingTables& tables)
{
    if (!settings.useKey || !background.backgroundLoaded)
        return false;
    if (!KeyingBuffersCoverFrame(width, height, settings, state, background, previousFrame))
        return false;
    if (showOnlyBackground)
        ShowBackgroundOnly(frame, width, height, state, background);
    else if (state.blockSize == 2)
        KeyRows<2>(frame, width, height, settings, state, background, previousFrame.data(), tables);
    else
        KeyRows<1>(frame, width, height, settings, state, background, previousFrame.data(), tables);
    return true;
}
