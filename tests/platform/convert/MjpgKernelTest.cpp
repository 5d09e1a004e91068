// The MJPG kernel against libjpeg-turbo's own decode of frames encoded here.
#include "platform/convert/ConvertKernels.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <vector>

namespace {

// A smooth test picture with some colour, top-down B G R.
std::vector<uint8_t> Picture(int w, int h)
{
    std::vector<uint8_t> bgr(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &bgr[(static_cast<size_t>(y) * w + x) * 3];
            // Blue ramps across the width and green down the height. Red is (x + y) * 4, which
            // wraps once it passes 255.
            p[0] = static_cast<uint8_t>(x * 255 / w);
            p[1] = static_cast<uint8_t>(y * 255 / h);
            p[2] = static_cast<uint8_t>((x + y) * 4);
        }
    return bgr;
}

std::vector<uint8_t> Encode(int w, int h, int subsampling, int flags = 0)
{
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const auto bgr = Picture(w, h);
    EXPECT_EQ(
        tjCompress2(encoder, bgr.data(), w, w * 3, h, TJPF_BGR, &jpeg, &size, subsampling, 85, flags), 0);
    std::vector<uint8_t> out(jpeg, jpeg + size);
    // tjCompress2 allocated this buffer because jpeg started null, so tjFree must release it.
    tjFree(jpeg);
    tjDestroy(encoder);
    return out;
}

// libjpeg-turbo's decode, top-down.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& jpeg, int w, int h)
{
    tjhandle decoder = tjInitDecompress();
    std::vector<uint8_t> bgr(static_cast<size_t>(w) * h * 3);
    EXPECT_EQ(tjDecompress2(decoder, jpeg.data(), jpeg.size(), bgr.data(), w, w * 3, h, TJPF_BGR, 0), 0);
    tjDestroy(decoder);
    return bgr;
}

std::vector<uint8_t> FlipRows(const std::vector<uint8_t>& bgr, int w, int h)
{
    std::vector<uint8_t> out(bgr.size());
    const size_t row = static_cast<size_t>(w) * 3;
    for (int y = 0; y < h; ++y)
        std::copy_n(&bgr[row * y], row, &out[row * (h - 1 - y)]);
    return out;
}

bool Convert(const std::vector<uint8_t>& jpeg, int w, int h, std::vector<uint8_t>& out)
{
    // The output is zeroed at exactly the negotiated frame size before each conversion.
    out.assign(platform::Rgb24FrameBytes(w, h), 0);
    return platform::MjpgToRgb24({jpeg.data(), jpeg.size(), w, h, 0}, out.data(), out.size());
}

TEST(MjpgKernel, MatchesTheLibraryDecodeBottomUp)
{
    struct Case {
        int w, h, subsampling, flags;
    };
    // The cases cover 4:2:2, 4:2:0 at an odd size that leaves partial blocks, 4:4:4, greyscale, a
    // single pixel and a progressive frame.
    const Case cases[] = {
        {64, 48, TJSAMP_422, 0},
        {33, 17, TJSAMP_420, 0},
        {16, 16, TJSAMP_444, 0},
        {40, 24, TJSAMP_GRAY, 0},
        {1, 1, TJSAMP_420, 0},
        {48, 32, TJSAMP_420, TJFLAG_PROGRESSIVE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " subsampling "
            + std::to_string(c.subsampling));
        const auto jpeg = Encode(c.w, c.h, c.subsampling, c.flags);
        std::vector<uint8_t> out;
        ASSERT_TRUE(Convert(jpeg, c.w, c.h, out));
        // The output must match byte for byte, not within a tolerance.
        EXPECT_EQ(out, FlipRows(Decode(jpeg, c.w, c.h), c.w, c.h));
    }
}

// Many webcams leave the Huffman tables out of their frames and rely on the standard ones;
// the optimised tables of an earlier progressive frame must not stick.
TEST(MjpgKernel, DecodesFramesWithoutHuffmanTables)
{
    std::vector<uint8_t> out;
    ASSERT_TRUE(Convert(Encode(48, 32, TJSAMP_420, TJFLAG_PROGRESSIVE), 48, 32, out));
    const auto jpeg = Encode(32, 16, TJSAMP_422);
    std::vector<uint8_t> stripped;
    for (size_t i = 0; i < jpeg.size();) {
        if (jpeg[i] == 0xFF && i + 3 < jpeg.size() && jpeg[i + 1] == 0xC4) {
            // A segment's two-byte big-endian length counts the length field itself, so skipping 2
            // + length passes the marker and the whole Huffman table segment.
            i += 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
            continue;
        }
        // From the start of scan on, the rest is copied whole, so the stripping never scans
        // entropy-coded data.
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
            stripped.insert(stripped.end(), jpeg.begin() + static_cast<long>(i), jpeg.end());
            break;
        }
        stripped.push_back(jpeg[i++]);
    }
    // This guards that at least one table segment was actually removed.
    ASSERT_LT(stripped.size(), jpeg.size());
    ASSERT_TRUE(Convert(stripped, 32, 16, out));
    EXPECT_EQ(out, FlipRows(Decode(jpeg, 32, 16), 32, 16));
}

TEST(MjpgKernel, RefusesShortCorruptAndMismatchedFrames)
{
    const auto jpeg = Encode(64, 48, TJSAMP_422);
    auto truncated = std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2));
    auto headerOnly = std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20);
    auto noMarker = jpeg;
    noMarker[0] = 0;
    auto badSegmentLength = jpeg;
    // Bytes 0 and 1 are the start marker and bytes 2 and 3 the first segment's marker, so byte 4
    // is the high byte of its length.
    badSegmentLength[4] = 0xFF; // the first segment claims to run past the frame
    const std::vector<uint8_t> garbage(500, 0xA5);
    struct Case {
        const char* what;
        const std::vector<uint8_t>* data;
        int w, h;
    };
    const Case cases[] = {
        {"truncated scan", &truncated, 64, 48},
        {"header only", &headerOnly, 64, 48},
        {"no start marker", &noMarker, 64, 48},
        {"segment past the end", &badSegmentLength, 64, 48},
        {"not a JPEG", &garbage, 64, 48},
        {"other size than negotiated", &jpeg, 64, 32},
        {"wider than negotiated", &jpeg, 32, 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly sized copies so AddressSanitizer sees an over-read.
        std::vector<uint8_t> in(*c.data);
        std::vector<uint8_t> out;
        EXPECT_FALSE(Convert(in, c.w, c.h, out));
    }
    // The output buffer is one byte short, and then the source length is zero, each with an
    // otherwise valid frame.
    std::vector<uint8_t> small(platform::Rgb24FrameBytes(64, 48) - 1);
    EXPECT_FALSE(platform::MjpgToRgb24({jpeg.data(), jpeg.size(), 64, 48, 0}, small.data(), small.size()));
    EXPECT_FALSE(platform::MjpgToRgb24({jpeg.data(), 0, 64, 48, 0}, small.data(), small.size()));
}

} // namespace
