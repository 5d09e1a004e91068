// Every kernel refuses frames it cannot convert without reading or writing outside its
// buffers. Buffers are allocated at exactly the size under test, so AddressSanitizer sees
// any byte past them.
#include "platform/convert/FormatConverters.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using platform::FormatConverter;

// Source bytes a tight frame of the format needs.
size_t TightBytes(const std::string& format, int w, int h)
{
    // YUY2 takes 2 bytes a pixel and RGB32 takes 4; anything else is treated as 12-bit planar
    // (NV12, I420). For example, 6x4 is 24 pixels, which needs 36 planar bytes.
    const size_t pixels = static_cast<size_t>(w) * h;
    if (format == "YUY2")
        return pixels * 2;
    if (format == "RGB32")
        return pixels * 4;
    return pixels * 3 / 2;
}

const FormatConverter& Converter(const std::string& name)
{
    for (const auto& c : platform::FormatConverters())
        if (name == c.name)
            return c;
    // An unknown name throws, so a misspelt format fails the test instead of yielding a reference
    // to nothing.
    throw std::runtime_error("no converter " + name);
}

// Exactly-sized heap copies, so a read or write one byte past either end is caught.
bool Convert(const FormatConverter& converter, size_t sourceBytes, int w, int h, int stride, size_t outBytes)
{
    // At least one byte is allocated so a zero size still gives a real pointer, while the kernel
    // is still told the true size.
    auto source = std::make_unique<uint8_t[]>(sourceBytes ? sourceBytes : 1);
    std::fill_n(source.get(), sourceBytes, 0x80);
    auto out = std::make_unique<uint8_t[]>(outBytes ? outBytes : 1);
    return converter.convert({source.get(), sourceBytes, w, h, stride}, out.get(), outBytes);
}

TEST(KernelBounds, RawFormatsAcceptTheExactSizeAndRefuseAnythingShort)
{
    // For each format, only the exact-size frame succeeds. Each line after it breaks a single
    // input: one byte short in or out, a negative stride, zero width, negative height, an
    // oversized width, or null buffers.
    for (const char* name : {"YUY2", "NV12", "I420", "RGB32"}) {
        SCOPED_TRACE(name);
        const auto& c = Converter(name);
        const int w = 6;
        const int h = 4;
        const size_t in = TightBytes(name, w, h);
        const size_t out = platform::Rgb24FrameBytes(w, h);
        EXPECT_TRUE(Convert(c, in, w, h, 0, out));
        EXPECT_FALSE(Convert(c, in - 1, w, h, 0, out));
        EXPECT_FALSE(Convert(c, in, w, h, 0, out - 1));
        EXPECT_FALSE(Convert(c, in, w, h, -8, out));
        EXPECT_FALSE(Convert(c, in, w, h, 2, out)) << "stride shorter than a row";
        EXPECT_FALSE(Convert(c, in, 0, h, 0, out));
        EXPECT_FALSE(Convert(c, in, w, -h, 0, out));
        EXPECT_FALSE(Convert(c, in, platform::kMaxFrameDimension + 2, 2, 0, out)) << "absurd width";
        EXPECT_FALSE(c.convert({nullptr, in, w, h, 0}, nullptr, out));
    }
}

TEST(KernelBounds, PaddedRowsNeedNoPaddingAfterTheLastRow)
{
    // A stride of 16 for 6 pixels: the last row of each plane may end the buffer.
    struct Case {
        const char* name;
        size_t bytes;
    };
    // The YUY2 row is 12 bytes. NV12 has four full luma rows, then a padded chroma row and a
    // 6-byte last one. I420 has luma, then U at stride 8, then one padded V row and a 3-byte last
    // one. RGB32 has three 32-byte rows and a 24-byte last one.
    const Case cases[] = {
        {"YUY2", 16 * 3 + 12},
        {"NV12", 16 * 4 + 16 + 6},
        {"I420", 16 * 4 + 8 * 2 + 8 + 3},
        {"RGB32", 32 * 3 + 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A 6-pixel RGB32 row is 24 bytes, so it needs a stride wider than 16.
        const int stride = std::string(c.name) == "RGB32" ? 32 : 16;
        EXPECT_TRUE(Convert(Converter(c.name), c.bytes, 6, 4, stride, platform::Rgb24FrameBytes(6, 4)));
        EXPECT_FALSE(Convert(Converter(c.name), c.bytes - 1, 6, 4, stride, platform::Rgb24FrameBytes(6, 4)));
    }
}

TEST(KernelBounds, OddDimensionsAreRefusedWhereTheSubsamplingForbidsThem)
{
    struct Case {
        const char* name;
        int w, h, stride;
        bool accepted;
    };
    // YUY2 refuses an odd width but accepts an odd height. NV12 and I420 refuse either. I420 also
    // refuses the odd stride 7, while RGB32 takes odd sizes.
    const Case cases[] = {
        {"YUY2", 5, 4, 12, false},
        {"YUY2", 6, 3, 0, true},
        {"NV12", 5, 4, 6, false},
        {"NV12", 6, 3, 0, false},
        {"I420", 6, 3, 0, false},
        {"I420", 6, 4, 7, false},
        {"RGB32", 5, 3, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        // The source is sized generously, so only the dimension rules decide: YUY2 5x4 at stride
        // 12 gets 24 * 5 = 120 bytes.
        const size_t in = static_cast<size_t>(c.stride ? c.stride * 2 : c.w * 4) * (c.h + 1);
        EXPECT_EQ(Convert(Converter(c.name), in, c.w, c.h, c.stride, platform::Rgb24FrameBytes(c.w, c.h)),
            c.accepted);
    }
}

TEST(FormatConverters, LookupByCompressionAndBitCount)
{
    using platform::MakeFourcc;
    struct Case {
        uint32_t compression;
        uint16_t bitCount;
        const char* expected;
    };
    // MJPG is found whatever bit count is stated, RGB at 24 bits has no converter, and UYVY has
    // none at all.
    const Case cases[] = {
        {MakeFourcc('Y', 'U', 'Y', '2'), 16, "YUY2"},
        {MakeFourcc('M', 'J', 'P', 'G'), 24, "MJPG"},
        {MakeFourcc('M', 'J', 'P', 'G'), 16, "MJPG"}, // webcams differ in the count they state
        {platform::kCompressionRgb, 32, "RGB32"},
        {platform::kCompressionRgb, 24, nullptr}, // RGB24 needs no converter
        {MakeFourcc('N', 'V', '1', '2'), 12, "NV12"},
        {MakeFourcc('I', '4', '2', '0'), 12, "I420"},
        {MakeFourcc('U', 'Y', 'V', 'Y'), 16, nullptr},
    };
    for (const auto& c : cases) {
        const FormatConverter* found = platform::FindFormatConverter(c.compression, c.bitCount);
        if (c.expected) {
            ASSERT_NE(found, nullptr) << c.expected;
            EXPECT_STREQ(found->name, c.expected);
        } else {
            EXPECT_EQ(found, nullptr);
        }
    }
}

} // namespace
