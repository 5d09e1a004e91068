// The YUV kernels against the BT.601 limited-range matrix evaluated in floating point.
#include "platform/convert/ConvertKernels.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

struct Bgr {
    int b, g, r;
};

Bgr Reference(int y, int u, int v)
{
    // Limited-range BT.601: luma is scaled by 255/219 after removing 16, and chroma by 255/224
    // after removing 128. So Y 16 with U and V at 128 gives black, and Y 235 gives c = 255.
    const double c = 255.0 / 219.0 * (y - 16);
    const double d = 255.0 / 224.0 * (u - 128);
    const double e = 255.0 / 224.0 * (v - 128);
    // to8 clamps to 0..255 before rounding to the nearest integer.
    auto to8 = [](double x) { return static_cast<int>(std::lround(std::fmin(255.0, std::fmax(0.0, x)))); };
    return {to8(c + 1.772 * d), to8(c - 0.344136 * d - 0.714136 * e), to8(c + 1.402 * e)};
}

// Compares a bottom-up output with the reference; sample(x, y) gives the Y, U, V of the
// top-down source pixel. Returns the first mismatch, or an empty string.
std::string Compare(const std::vector<uint8_t>& out, int w, int h,
    const std::function<void(int, int, int&, int&, int&)>& sample)
{
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int yy, u, v;
            sample(x, y, yy, u, v);
            const Bgr want = Reference(yy, u, v);
            // The output is bottom-up, so source row y is output row h - 1 - y, at 3 bytes a
            // pixel.
            const uint8_t* got = &out[(static_cast<size_t>(h - 1 - y) * w + x) * 3];
            // A channel may differ from the rounded reference by at most one.
            if (std::abs(got[0] - want.b) > 1 || std::abs(got[1] - want.g) > 1
                || std::abs(got[2] - want.r) > 1)
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + " yuv " + std::to_string(yy)
                    + " " + std::to_string(u) + " " + std::to_string(v) + " got " + std::to_string(got[0])
                    + " " + std::to_string(got[1]) + " " + std::to_string(got[2]);
        }
    }
    // An empty result means every pixel matched; the callers compare it with "".
    return {};
}

TEST(YuvKernels, EveryYuvTripletIsWithinOneOfTheMatrix)
{
    // One YUY2 frame holding all 2^24 triplets: each row holds four chroma pairs, each under
    // all 256 luma values.
    const int w = 1024;
    // 16384 rows of four chroma pairs give 65536 U V pairs. Each pair covers 256 luma values, for
    // 2^24 triplets. Row 0 holds chroma 0 to 3, one for each 256-pixel quarter.
    const int h = 256 * 256 / 4;
    auto chroma = [](int x, int y) { return y * 4 + x / 256; };
    std::vector<uint8_t> frame(static_cast<size_t>(w) * 2 * h);
    for (int row = 0; row < h; ++row) {
        uint8_t* p = &frame[static_cast<size_t>(row) * w * 2];
        for (int x = 0; x < w; x += 2) {
            p[2 * x + 0] = static_cast<uint8_t>(x);
            // The high byte of the chroma index is U and the low byte is V; a pixel pair never
            // straddles a quarter, because x steps by 2.
            p[2 * x + 1] = static_cast<uint8_t>(chroma(x, row) >> 8);
            p[2 * x + 2] = static_cast<uint8_t>(x + 1);
            p[2 * x + 3] = static_cast<uint8_t>(chroma(x, row) & 0xff);
        }
    }
    std::vector<uint8_t> out(platform::Rgb24FrameBytes(w, h));
    ASSERT_TRUE(platform::Yuy2ToRgb24({frame.data(), frame.size(), w, h, 0}, out.data(), out.size()));
    EXPECT_EQ(Compare(out, w, h,
                  [&](int x, int y, int& yy, int& u, int& v) {
                      // The luma byte written was x cast to 8 bits, and x + 1 for the odd pixel,
                      // which is x & 0xff either way.
                      yy = x & 0xff;
                      u = chroma(x, y) >> 8;
                      v = chroma(x, y) & 0xff;
                  }),
        "");
}

// Random frames in each layout, with and without row padding, checked pixel by pixel so a
// wrong plane offset, chroma row or flip shows.
TEST(YuvKernels, LayoutsAddressEveryPlaneAndFlipRows)
{
    struct Case {
        const char* format;
        int w, h, stride;
    };
    const Case cases[] = {
        {"YUY2", 2, 1, 0},
        {"YUY2", 6, 3, 0},
        {"YUY2", 10, 5, 24},
        {"NV12", 2, 2, 0},
        {"NV12", 8, 6, 0},
        {"NV12", 10, 4, 16},
        {"I420", 2, 2, 0},
        {"I420", 8, 6, 0},
        {"I420", 10, 4, 16},
    };
    // The fixed seed makes every run, and any failure, reproducible.
    std::mt19937 random(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::string f = c.format;
        // A zero stride still goes to the kernel as given; the sampler uses the tight row width
        // instead, which is 2 bytes a pixel for YUY2 and 1 luma byte for the planar formats.
        const int stride = c.stride ? c.stride : (f == "YUY2" ? c.w * 2 : c.w);
        const size_t bytes
            = f == "YUY2" ? static_cast<size_t>(stride) * c.h : static_cast<size_t>(stride) * c.h * 3 / 2;
        std::vector<uint8_t> frame(bytes);
        for (auto& b : frame)
            b = static_cast<uint8_t>(random());
        std::vector<uint8_t> out(platform::Rgb24FrameBytes(c.w, c.h));
        const platform::SourceFrame source {frame.data(), frame.size(), c.w, c.h, c.stride};
        std::function<void(int, int, int&, int&, int&)> sample;
        const uint8_t* p = frame.data();
        if (f == "YUY2") {
            ASSERT_TRUE(platform::Yuy2ToRgb24(source, out.data(), out.size()));
            sample = [&](int x, int y, int& yy, int& u, int& v) {
                // Each 4-byte pair is Y0 U Y1 V; x % 2 picks Y0 or Y1, and both pixels share U and
                // V.
                const uint8_t* pair = p + y * stride + (x / 2) * 4;
                yy = pair[(x % 2) * 2];
                u = pair[1];
                v = pair[3];
            };
        } else if (f == "NV12") {
            ASSERT_TRUE(platform::Nv12ToRgb24(source, out.data(), out.size()));
            sample = [&](int x, int y, int& yy, int& u, int& v) {
                yy = p[y * stride + x];
                // The interleaved U V plane starts after the luma plane, with one row for every
                // two luma rows and one pair for every two pixels.
                const uint8_t* uv = p + stride * c.h + (y / 2) * stride + (x / 2) * 2;
                u = uv[0];
                v = uv[1];
            };
        } else {
            ASSERT_TRUE(platform::I420ToRgb24(source, out.data(), out.size()));
            sample = [&](int x, int y, int& yy, int& u, int& v) {
                yy = p[y * stride + x];
                // U is a plane of half the stride and half the height, and V follows it; for 10x4
                // at stride 16, U starts at byte 64 and V at 64 + 8 * 2 = 80.
                const int cs = stride / 2;
                u = p[stride * c.h + (y / 2) * cs + x / 2];
                v = p[stride * c.h + cs * (c.h / 2) + (y / 2) * cs + x / 2];
            };
        }
        EXPECT_EQ(Compare(out, c.w, c.h, sample), "");
    }
}

// With a stride of 12, the second row starts after 4 zero padding bytes. Unlike the YUV kernels'
// output, rows come out in their source order, with each pixel's fourth byte dropped.
TEST(Rgb32Kernel, DropsTheFourthByteAndKeepsRowOrder)
{
    // Two rows of two pixels, the second row padded to 12 bytes.
    const std::vector<uint8_t> frame = {1, 2, 3, 99, 4, 5, 6, 99, 0, 0, 0, 0, 7, 8, 9, 99, 10, 11, 12, 99};
    std::vector<uint8_t> out(12);
    ASSERT_TRUE(platform::Rgb32ToRgb24({frame.data(), frame.size(), 2, 2, 12}, out.data(), out.size()));
    EXPECT_EQ(out, (std::vector<uint8_t> {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

} // namespace
