/*
 * Scales a B G R or B G R X frame into 32-bit pixels by bilinear filtering, one target row at a
 * time in two passes: a vertical blend of the two source rows around the row's centre into
 * m_blended, then a horizontal filter of that row straight into the target. BilinearTaps gives
 * each target row and column its source pair and weight in 128ths. Scale calls Prepare on every
 * frame; Prepare rebuilds the taps and the active level's column tables only when the level or a
 * size changes. Every level sets alpha to 0xFF.
 */
#include "platform/vmr/FrameScaler.h"

#include "platform/cpu/CpuLevel.h"
#include "platform/vmr/BilinearKernels.h"

#include <algorithm>
#include <cstring>

namespace vmr {

std::vector<BilinearTap> BilinearTaps(int sourceSize, int targetSize)
{
    std::vector<BilinearTap> taps(static_cast<size_t>(targetSize));
    const int64_t source = sourceSize;
    const int64_t target = targetSize;
    for (int64_t t = 0; t < target; ++t) {
        // The target position's centre in source positions, ((2t + 1) S / 2T - 1/2), in 128ths
        // rounded to the nearest; before the first centre or past the last the border repeats.
        const int64_t position = ((2 * t + 1) * source * 128 + target) / (2 * target) - 64;
        // Example, S = 4 to T = 2, t = 0: (512 + 2) / 4 - 64 = 64, so first 0, fraction 64,
        // halfway between source 0 and 1; with S = 2 to T = 4, t = 0 gives -32, a repeat of row 0.
        BilinearTap tap {0, 0, 0};
        if (position > 0) {
            tap.first = static_cast<int32_t>(position >> 7);
            tap.fraction = static_cast<int32_t>(position & 127);
            // Example, S = 2 to T = 4, t = 3: position 160 gives first 1, fraction 32, clamped
            // here to source 1 alone, so no tap reads past the last source position.
            if (tap.first >= sourceSize - 1) {
                tap.first = sourceSize - 1;
                tap.fraction = 0;
            }
        }
        // With fraction 0 both offsets name one position, so the kernels still read valid bytes.
        tap.second = tap.fraction ? tap.first + 1 : tap.first;
        taps[static_cast<size_t>(t)] = tap;
    }
    return taps;
}

FrameScaler::Level FrameScaler::ActiveLevel()
{
    // Any level other than these two runs the plain passes.
    switch (platform::ActiveCpuLevel()) {
    case platform::CpuLevel::Avx512:
        return Level::Avx512;
    case platform::CpuLevel::Avx2:
        return Level::Avx2;
    default:
        return Level::Plain;
    }
}

FrameScaler::FrameScaler() = default;

FrameScaler::~FrameScaler() = default;

void FrameScaler::Prepare(const FrameLayout& layout, int width, int height, Level level)
{
    // Stride and bottomUp are left out: the tables do not depend on them.
    if (m_level == level && m_preparedFrom == layout.width && m_preparedPixelBytes == layout.bytesPerPixel
        && m_preparedTo == width && m_preparedFromHeight == layout.height && m_preparedToHeight == height)
        return;
    m_level = level;
    m_rows = BilinearTaps(layout.height, height);
    m_columns = BilinearTaps(layout.width, width);
    // The kernels index bytes, so column taps become byte offsets; row taps stay row numbers for
    // sourceRow.
    for (BilinearTap& tap : m_columns) {
        tap.first *= layout.bytesPerPixel;
        tap.second *= layout.bytesPerPixel;
    }
    const size_t rowBytes = static_cast<size_t>(layout.width) * static_cast<size_t>(layout.bytesPerPixel);
    if (m_level == Level::Avx512) {
        m_vectorColumns = std::make_unique<VectorColumns>();
        PrepareVectorColumns(m_columns, rowBytes, *m_vectorColumns);
    } else if (m_level == Level::Avx2) {
        m_avx2Columns = std::make_unique<Avx2Columns>();
        PrepareAvx2Columns(m_columns, *m_avx2Columns);
    }
    // Room for the AVX-512 pass's whole 64-byte stores and the AVX2 pass's 16-byte loads.
    m_blended.resize((rowBytes + 63) / 64 * 64 + 16);
    m_preparedFrom = layout.width;
    m_preparedPixelBytes = layout.bytesPerPixel;
    m_preparedTo = width;
    m_preparedFromHeight = layout.height;
    m_preparedToHeight = height;
}

void FrameScaler::Scale(const FrameLayout& layout, const uint8_t* bytes, uint32_t* target, int width,
    int height, size_t targetStride)
{
    // The level is read per frame, so a change of active level rebuilds the tables.
    Prepare(layout, width, height, ActiveLevel());
    const size_t rowBytes = static_cast<size_t>(layout.width) * static_cast<size_t>(layout.bytesPerPixel);
    // Maps a picture row, 0 at the top, to its memory, flipping bottom-up frames so the target is
    // written top row first.
    const auto sourceRow = [&](int row) {
        return bytes
            + static_cast<size_t>(layout.bottomUp ? layout.height - 1 - row : row)
            * static_cast<size_t>(layout.stride);
    };
    auto* targetBytes = reinterpret_cast<uint8_t*>(target);
    for (const BilinearTap& tap : m_rows) {
        const uint8_t* row = sourceRow(tap.first);
        uint8_t* blended = m_blended.data();
        if (tap.fraction) {
            // Vertical pass: the two rows around the target row's centre.
            const uint8_t* second = sourceRow(tap.second);
            if (m_level == Level::Avx512) {
                BlendRowsVector(row, second, tap.fraction, rowBytes, blended);
            } else if (m_level == Level::Avx2) {
                BlendRowsAvx2(row, second, tap.fraction, rowBytes, blended);
            } else {
                BlendRowsPlain(row, second, tap.fraction, rowBytes, blended);
            }
            row = blended;
        } else if (m_level == Level::Avx2) {
            // Its loads reach past the row's end, which only the blended row has room for.
            std::memcpy(blended, row, rowBytes);
            row = blended;
        }
        // Horizontal pass, straight into the target row.
        auto* out = reinterpret_cast<uint32_t*>(targetBytes);
        // The AVX-512 pass may read an unblended source row in place, since its loads are masked
        // to the row's bytes.
        if (m_level == Level::Avx512) {
            FilterRowVector(row, *m_vectorColumns, m_columns, out);
        } else if (m_level == Level::Avx2) {
            FilterRowAvx2(row, *m_avx2Columns, m_columns, out);
        } else {
            FilterPixels(row, m_columns, 0, m_columns.size(), out);
        }
        // targetStride is in bytes and may exceed width times 4.
        targetBytes += targetStride;
    }
}

} // namespace vmr
