// Every vector level of the row kernels against the scalar rows, bit for bit, through the
// frame kernels. Sources and outputs are allocated at exactly the size a kernel may touch,
// so AddressSanitizer catches a vector load or store running past a row tail.
#include "platform/convert/ConvertKernels.h"
#include "platform/convert/SimdLevel.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::SimdLevel;

const char* Name(SimdLevel level)
{
    switch (level) {
    case SimdLevel::Scalar:
        return "scalar";
    case SimdLevel::Ssse3:
        return "SSSE3";
    case SimdLevel::Avx2:
        return "AVX2";
    }
    return "?";
}

// Exactly-sized heap buffer: one byte past the end is an AddressSanitizer report.
struct Buffer {
    explicit Buffer(size_t n)
        : size(n)
        , bytes(std::make_unique<uint8_t[]>(n))
    {
    }
    std::vector<uint8_t> Copy() const { return {bytes.get(), bytes.get() + size}; }
    size_t size;
    std::unique_ptr<uint8_t[]> bytes;
};

struct Format {
    const char* name;
    platform::ConvertKernel convert;
    bool evenWidth;
    bool evenHeight;
    // Bytes of a frame whose last row of each plane ends the buffer; stride 0 means tight.
    size_t (*bytes)(int w, int h, int stride);
};

const Format kFormats[] = {
    {"YUY2", platform::Yuy2ToRgb24, true, false,
        [](int w, int h, int stride) {
            const size_t s = stride ? stride : 2 * w;
            return s * (h - 1) + 2 * w;
        }},
    {"NV12", platform::Nv12ToRgb24, true, true,
        [](int w, int h, int stride) {
            const size_t s = stride ? stride : w;
            return s * h + s * (h / 2 - 1) + w;
        }},
    {"I420", platform::I420ToRgb24, true, true,
        [](int w, int h, int stride) {
            const size_t s = stride ? stride : w;
            return s * h + s / 2 * (h / 2) + s / 2 * (h / 2 - 1) + w / 2;
        }},
    {"RGB32", platform::Rgb32ToRgb24, false, false,
        [](int w, int h, int stride) {
            const size_t s = stride ? stride : 4 * w;
            return s * (h - 1) + 4 * w;
        }},
};

class SimdKernels : public testing::Test {
protected:
    void SetUp() override
    {
        for (auto level : {SimdLevel::Ssse3, SimdLevel::Avx2})
            if (level <= platform::BestSimdLevel())
                m_levels.push_back(level);
        if (m_levels.empty())
            GTEST_SKIP() << "this processor has no vector level";
    }
    void TearDown() override { platform::ForceSimdLevel(platform::BestSimdLevel()); }

    // The frame converted at the given level into an exactly-sized output.
    static std::vector<uint8_t> Convert(
        SimdLevel level, const Format& format, const platform::SourceFrame& source)
    {
        EXPECT_TRUE(platform::ForceSimdLevel(level));
        Buffer out(platform::Rgb24FrameBytes(source.width, source.height));
        EXPECT_TRUE(format.convert(source, out.bytes.get(), out.size));
        return out.Copy();
    }

    std::vector<SimdLevel> m_levels;
};

// Widths 1..99 put every tail length of both vector widths behind zero to three full steps;
// the padded stride moves every row but the first off the vector alignment.
TEST_F(SimdKernels, RandomFramesMatchTheScalarRowsAtEveryWidthAndStride)
{
    std::mt19937 random(11);
    for (const auto& format : kFormats) {
        const int h = 4;
        for (int w = 1; w < 100; ++w) {
            if (format.evenWidth && w % 2 != 0)
                continue;
            for (int padding : {0, 10}) {
                const int tight = std::string(format.name) == "YUY2" ? 2 * w
                    : std::string(format.name) == "RGB32"            ? 4 * w
                                                                     : w;
                const int stride = padding ? tight + padding : 0;
                Buffer frame(format.bytes(w, h, stride));
                for (size_t i = 0; i < frame.size; ++i)
                    frame.bytes[i] = static_cast<uint8_t>(random());
                const platform::SourceFrame source {frame.bytes.get(), frame.size, w, h, stride};
                const auto expected = Convert(SimdLevel::Scalar, format, source);
                for (auto level : m_levels) {
                    SCOPED_TRACE(std::string(format.name) + " " + Name(level) + " width " + std::to_string(w)
                        + " stride " + std::to_string(stride));
                    ASSERT_EQ(Convert(level, format, source), expected);
                }
            }
        }
    }
}

TEST_F(SimdKernels, EveryYuvTripletMatchesTheScalarArithmetic)
{
    // Rows of 1024 YUY2 pixels: four chroma pairs, each under all 256 luma values.
    const int w = 1024;
    const int h = 256 * 256 / 4;
    Buffer frame(static_cast<size_t>(w) * 2 * h);
    for (int row = 0; row < h; ++row) {
        uint8_t* p = &frame.bytes[static_cast<size_t>(row) * w * 2];
        for (int x = 0; x < w; x += 2) {
            const int chroma = row * 4 + x / 256;
            p[2 * x + 0] = static_cast<uint8_t>(x);
            p[2 * x + 1] = static_cast<uint8_t>(chroma >> 8);
            p[2 * x + 2] = static_cast<uint8_t>(x + 1);
            p[2 * x + 3] = static_cast<uint8_t>(chroma & 0xff);
        }
    }
    const platform::SourceFrame source {frame.bytes.get(), frame.size, w, h, 0};
    const auto expected = Convert(SimdLevel::Scalar, kFormats[0], source);
    for (auto level : m_levels) {
        SCOPED_TRACE(Name(level));
        EXPECT_TRUE(Convert(level, kFormats[0], source) == expected);
    }
}

} // namespace
