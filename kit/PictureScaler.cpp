/*
 * Builds nearest-neighbour maps for each target column and row, once per change of sizes or
 * layout, then fills target rows from them; entries of −1 become black bars. Fit shortens the
 * target span on one axis, Fill shortens the source span to crop, and Stretch keeps both spans
 * full. Mirroring and turning are folded into the maps by writing them in reverse. Same-size
 * pictures are copied row by row, or in one memcpy when nothing is turned.
 */
#include "kit/PictureScaler.h"

#include <algorithm>
#include <cstring>

namespace kit {

namespace {

struct Span {
    int64_t start;
    int64_t length;
};

// Maps length target positions onto the source span: the source position whose centre is
// nearest to each target position's centre.
void MapSpan(std::vector<int32_t>& map, Span target, Span source, bool reverse, int32_t scale)
{
    const int64_t size = static_cast<int64_t>(map.size());
    // Everything outside the target span stays −1, which ScaleRows paints black.
    std::fill(map.begin(), map.end(), -1);
    for (int64_t i = 0; i < target.length; ++i) {
        // Centre mapping: with a source length of 4 and a target length of 2, i 0 gives (1*4)/4 =
        // 1 and i 1 gives (3*4)/4 = 3.
        const int64_t from = source.start + ((2 * i + 1) * source.length) / (2 * target.length);
        const int64_t at = target.start + i;
        // A scale of 3 turns a column into a byte offset within a row; reverse writes from the far
        // end, so centred bars stay symmetric.
        map[reverse ? size - 1 - at : at] = static_cast<int32_t>(from * scale);
    }
}

} // namespace

void PictureScaler::Prepare(
    int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, const PictureLayout& layout)
{
    // The maps are reused while sizes and layout are unchanged; an empty map forces the first
    // build.
    if (sourceWidth == m_sourceWidth && sourceHeight == m_sourceHeight && targetWidth == m_targetWidth
        && targetHeight == m_targetHeight && layout == m_layout && !m_columns.empty())
        return;
    m_sourceWidth = sourceWidth;
    m_sourceHeight = sourceHeight;
    m_targetWidth = targetWidth;
    m_targetHeight = targetHeight;
    m_layout = layout;

    const int64_t sw = sourceWidth, sh = sourceHeight, tw = targetWidth, th = targetHeight;
    Span sourceX {0, sw}, sourceY {0, sh}, targetX {0, tw}, targetY {0, th};
    // The source is wider than the target when sw / sh > tw / th.
    const bool wider = sw * th > sh * tw;
    if (layout.mode == ScaleMode::Fit) {
        if (wider) {
            // In that example Fit gives (1080*640 + 960)/1920 = 360 rows starting at (480−360)/2 =
            // 60, with bars above and below; max keeps at least 1.
            targetY.length = std::max<int64_t>(1, (sh * tw + sw / 2) / sw);
            targetY.start = (th - targetY.length) / 2;
        } else {
            targetX.length = std::max<int64_t>(1, (sw * th + sh / 2) / sh);
            targetX.start = (tw - targetX.length) / 2;
        }
    } else if (layout.mode == ScaleMode::Fill) {
        if (wider) {
            // In that example Fill crops sideways to (1080*640 + 240)/480 = 1440 source columns
            // starting at 240.
            sourceX.length = std::max<int64_t>(1, (sh * tw + th / 2) / th);
            sourceX.start = (sw - sourceX.length) / 2;
        } else {
            sourceY.length = std::max<int64_t>(1, (sw * th + tw / 2) / tw);
            sourceY.start = (sh - sourceY.length) / 2;
        }
    }
    m_columns.resize(targetWidth);
    m_rows.resize(targetHeight);
    MapSpan(m_columns, targetX, sourceX, layout.mirror, 3);
    MapSpan(m_rows, targetY, sourceY, layout.upsideDown, 1);
    // Direct needs equal sizes and no mirror; upsideDown is still handled through m_rows.
    m_direct = sw == tw && sh == th && !layout.mirror;
}

void PictureScaler::ScaleRows(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* target,
    int targetWidth, int targetHeight, const PictureLayout& layout, int firstRow, int endRow)
{
    Prepare(sourceWidth, sourceHeight, targetWidth, targetHeight, layout);
    const size_t sourceStride = static_cast<size_t>(sourceWidth) * 3;
    const size_t targetStride = static_cast<size_t>(targetWidth) * 3;
    // The whole band is copied at once only when no row is turned either.
    if (m_direct && !layout.upsideDown) {
        std::memcpy(target + targetStride * firstRow, source + sourceStride * firstRow,
            targetStride * (endRow - firstRow));
        return;
    }
    for (int y = firstRow; y < endRow; ++y) {
        uint8_t* out = target + targetStride * y;
        const int32_t row = m_rows[y];
        if (row < 0) {
            std::memset(out, 0, targetStride);
            continue;
        }
        const uint8_t* in = source + sourceStride * row;
        // Same size but upside down: each row is copied whole from its mapped source row.
        if (m_direct) {
            std::memcpy(out, in, targetStride);
            continue;
        }
        const int32_t* columns = m_columns.data();
        for (int x = 0; x < targetWidth; ++x, out += 3) {
            const int32_t offset = columns[x];
            if (offset < 0) {
                out[0] = out[1] = out[2] = 0;
            } else {
                out[0] = in[offset];
                out[1] = in[offset + 1];
                out[2] = in[offset + 2];
            }
        }
    }
}

} // namespace kit
