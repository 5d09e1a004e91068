// Every vector kernel at every level this processor has, against its plain version, byte for
// byte: one table of kernels, each run on the same random input of every width from 1 to 99
// under each level ForceCpuLevel sets. Inputs and outputs are allocated at exactly the size a
// kernel may touch and start off the vector alignment, so AddressSanitizer catches a vector
// load or store past a row's end. Levels the processor lacks are skipped.
#include "kit/Rgb24ToYuyv.h"
#include "platform/convert/ConvertKernels.h"
#include "platform/cpu/CpuLevel.h"
#include "platform/vmr/FrameScaler.h"
#include "tests/support/CpuLevels.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::CpuLevel;

// Exactly size bytes, offset bytes past the allocation's 16-byte aligned start (one by default;
// four keeps 32-bit pixels aligned): one byte past the end is an AddressSanitizer report, and no
// vector access is aligned.
class Buffer {
public:
    explicit Buffer(size_t size, size_t offset = 1)
        : m_storage(std::make_unique<uint8_t[]>(size + offset))
        , m_size(size)
        , m_offset(offset)
    {
    }
    uint8_t* data() { return m_storage.get() + m_offset; }
    size_t size() const { return m_size; }
    void Fill(std::mt19937& random)
    {
        for (size_t i = 0; i < m_size; ++i)
            data()[i] = static_cast<uint8_t>(random());
    }
    std::vector<uint8_t> Copy() { return {data(), data() + m_size}; }

private:
    std::unique_ptr<uint8_t[]> m_storage;
    size_t m_size;
    size_t m_offset;
};

// A kernel's output for the input that seed gives, at width (and a height of the kernel's
// choosing), under the active level; empty where the kernel takes no such width.
using KernelRun = std::vector<uint8_t> (*)(int width, uint32_t seed);

enum class Planes { Packed, Nv12, I420 };

// A frame converter on a frame of 4 rows, tight or with padded rows (seed's low bit), whose
// last plane ends the buffer. pixelBytes: of the packed formats' pixels.
template <platform::ConvertKernel convert, Planes planes, int pixelBytes, bool evenWidth>
std::vector<uint8_t> ConvertFrame(int width, uint32_t seed)
{
    if (evenWidth && width % 2)
        return {};
    const int height = 4;
    const int tight = planes == Planes::Packed ? width * pixelBytes : width;
    const int stride = seed % 2 ? tight + 10 : 0;
    const size_t step = stride ? stride : tight;
    size_t bytes = step * (height - 1) + tight;
    if (planes == Planes::Nv12)
        bytes = step * height + step * (height / 2 - 1) + width;
    if (planes == Planes::I420)
        bytes = step * height + step / 2 * (height / 2) + step / 2 * (height / 2 - 1) + width / 2;
    std::mt19937 random(seed);
    Buffer frame(bytes);
    frame.Fill(random);
    Buffer out(platform::Rgb24FrameBytes(width, height));
    EXPECT_TRUE(convert({frame.data(), frame.size(), width, height, stride}, out.data(), out.size()));
    return out.Copy();
}

// Two RGB24 rows into YUYV, one after the other, as the loopback writer converts them.
std::vector<uint8_t> RgbToYuyvRows(int width, uint32_t seed)
{
    if (width % 2)
        return {};
    std::mt19937 random(seed);
    Buffer rgb(static_cast<size_t>(width) * 3 * 2);
    rgb.Fill(random);
    Buffer yuyv(static_cast<size_t>(width) * 2 * 2);
    kit::Rgb24ToYuyv(rgb.data(), width, 2, yuyv.data(), width, 2);
    return yuyv.Copy();
}

// A random RGB24 or RGB32 frame scaled up (seed's low bit) or down.
std::vector<uint8_t> PreviewScale(int width, uint32_t seed)
{
    vmr::FrameScaler scaler;
    const int pixelBytes = seed % 2 ? 4 : 3;
    const vmr::FrameLayout layout {width, 5, width * pixelBytes + 3, pixelBytes, seed % 4 < 2};
    std::mt19937 random(seed);
    Buffer frame(
        static_cast<size_t>(layout.stride) * (layout.height - 1) + static_cast<size_t>(width) * pixelBytes);
    frame.Fill(random);
    const int targetWidth = seed % 2 ? width * 2 + 1 : width / 2 + 1;
    const int targetHeight = 7;
    Buffer target(static_cast<size_t>(targetWidth) * targetHeight * 4, 4);
    scaler.Scale(layout, frame.data(), reinterpret_cast<uint32_t*>(target.data()), targetWidth, targetHeight,
        static_cast<size_t>(targetWidth) * 4);
    return target.Copy();
}

struct Kernel {
    const char* name;
    KernelRun run;
    // The levels the kernel has vector versions for.
    std::vector<CpuLevel> levels;
};

const Kernel kKernels[] = {
    {"YUY2 to RGB24", ConvertFrame<platform::Yuy2ToRgb24, Planes::Packed, 2, true>,
        {CpuLevel::Ssse3, CpuLevel::Avx2}},
    {"NV12 to RGB24", ConvertFrame<platform::Nv12ToRgb24, Planes::Nv12, 1, true>,
        {CpuLevel::Ssse3, CpuLevel::Avx2}},
    {"I420 to RGB24", ConvertFrame<platform::I420ToRgb24, Planes::I420, 1, true>,
        {CpuLevel::Ssse3, CpuLevel::Avx2}},
    {"RGB32 to RGB24", ConvertFrame<platform::Rgb32ToRgb24, Planes::Packed, 4, false>,
        {CpuLevel::Ssse3, CpuLevel::Avx2}},
    {"RGB24 to YUYV", RgbToYuyvRows, {CpuLevel::Ssse3, CpuLevel::Avx2}},
    {"preview scaler", PreviewScale, {CpuLevel::Avx2, CpuLevel::Avx512}},
};

// Widths 1..99 put every tail length of the 16-, 32- and 64-byte steps behind zero to three
// full steps.
TEST(EveryKernelAtEveryLevel, MatchesThePlainKernelOnRandomInputs)
{
    bool anyLevel = false;
    for (const Kernel& kernel : kKernels) {
        for (int width = 1; width < 100; ++width) {
            for (uint32_t seed = 4u * width; seed < 4u * width + 4; ++seed) {
                std::vector<uint8_t> plain;
                {
                    const ForcedCpuLevel forced(CpuLevel::Plain);
                    ASSERT_EQ(platform::ActiveCpuLevel(), CpuLevel::Plain);
                    plain = kernel.run(width, seed);
                }
                for (const CpuLevel level : kernel.levels) {
                    if (level > platform::BestCpuLevel())
                        continue;
                    const ForcedCpuLevel forced(level);
                    anyLevel = true;
                    SCOPED_TRACE(std::string(kernel.name) + " at " + platform::CpuLevelName(level)
                        + ", width " + std::to_string(width) + ", seed " + std::to_string(seed));
                    ASSERT_EQ(kernel.run(width, seed), plain);
                }
            }
        }
    }
    if (!anyLevel)
        GTEST_SKIP() << "this processor has no vector level";
}

// The scaler keeps tables prepared for its level; a level set later still reaches it.
TEST(EveryKernelAtEveryLevel, AScalerPreparedAtOneLevelFollowsALaterOne)
{
    if (platform::BestCpuLevel() < CpuLevel::Avx2)
        GTEST_SKIP() << "this processor has no vector level for the scaler";
    const std::vector<uint8_t> frame(static_cast<size_t>(33) * 3 * 9, 77);
    std::vector<uint32_t> target(50 * 20);
    vmr::FrameScaler scaler;
    const auto scale = [&] {
        scaler.Scale({33, 9, 99, 3, true}, frame.data(), target.data(), 50, 20, 50 * 4);
    };
    scale();
    EXPECT_NE(scaler.ScaledLevel(), vmr::FrameScaler::Level::Plain);
    {
        const ForcedCpuLevel plain(CpuLevel::Plain);
        ASSERT_EQ(platform::ActiveCpuLevel(), CpuLevel::Plain);
        scale();
        EXPECT_EQ(scaler.ScaledLevel(), vmr::FrameScaler::Level::Plain);
    }
    ASSERT_EQ(platform::ActiveCpuLevel(), platform::BestCpuLevel());
    scale();
    EXPECT_NE(scaler.ScaledLevel(), vmr::FrameScaler::Level::Plain);
}

TEST(EveryKernelAtEveryLevel, ALevelAboveTheProcessorsIsRefused)
{
    // Puts the processor's best level back at the end.
    const ForcedCpuLevel restore(platform::ActiveCpuLevel());
    EXPECT_TRUE(platform::ForceCpuLevel(CpuLevel::Plain));
    EXPECT_EQ(platform::ActiveCpuLevel(), CpuLevel::Plain);
    const auto above = static_cast<CpuLevel>(static_cast<int>(platform::BestCpuLevel()) + 1);
    EXPECT_FALSE(platform::ForceCpuLevel(above));
    EXPECT_EQ(platform::ActiveCpuLevel(), CpuLevel::Plain) << "a refused level changes nothing";
}

} // namespace
