// Every vector level of the YUY2 rows against the plain rows on every Y U V triplet. Random
// frames of every width, for every kernel, are in tests/platform/cpu.
#include "platform/convert/ConvertKernels.h"
#include "tests/support/CpuLevels.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<uint8_t> Convert(const platform::SourceFrame& source)
{
    std::vector<uint8_t> out(platform::Rgb24FrameBytes(source.width, source.height));
    EXPECT_TRUE(platform::Yuy2ToRgb24(source, out.data(), out.size()));
    return out;
}

TEST(SimdKernels, EveryYuvTripletMatchesTheScalarArithmetic)
{
    // Rows of 1024 YUY2 pixels: four chroma pairs, each under all 256 luma values.
    const int w = 1024;
    const int h = 256 * 256 / 4;
    std::vector<uint8_t> frame(static_cast<size_t>(w) * 2 * h);
    for (int row = 0; row < h; ++row) {
        uint8_t* p = &frame[static_cast<size_t>(row) * w * 2];
        for (int x = 0; x < w; x += 2) {
            const int chroma = row * 4 + x / 256;
            p[2 * x + 0] = static_cast<uint8_t>(x);
            p[2 * x + 1] = static_cast<uint8_t>(chroma >> 8);
            p[2 * x + 2] = static_cast<uint8_t>(x + 1);
            p[2 * x + 3] = static_cast<uint8_t>(chroma & 0xff);
        }
    }
    const platform::SourceFrame source {frame.data(), frame.size(), w, h, 0};
    std::vector<uint8_t> expected;
    {
        const ForcedCpuLevel plain(platform::CpuLevel::Plain);
        expected = Convert(source);
    }
    for (const platform::CpuLevel level : ProcessorCpuLevels()) {
        if (level == platform::CpuLevel::Plain)
            continue; // expected is its result
        SCOPED_TRACE(platform::CpuLevelName(level));
        const ForcedCpuLevel forced(level);
        EXPECT_TRUE(Convert(source) == expected);
    }
}

} // namespace
