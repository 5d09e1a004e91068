/*
 * Exercises the capture format functions over the frame sizes and intervals of a fake V4L2 device.
 * EnumerateCaptureFormats turns each pixel format, size and interval into one CaptureFormat in
 * device order, with the time per frame in 100 ns units and a bit rate. Formats without a
 * converter, and nonsense sizes, are left out. OrderFastestFirstPerSize reorders a list in place,
 * and SetCaptureFormat applies one entry and reports what the driver accepted. Offer keeps just
 * the compared fields, so whole lists can be checked with one EXPECT_EQ.
 */
#include "platform/capture/CaptureFormats.h"

#include "platform/convert/FormatConverters.h"
#include "tests/platform/capture/FakeV4l2Device.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

using namespace platform;
using namespace platform::testing;

// The defaulted == compares the fields member by member, which is what lets EXPECT_EQ compare
// vectors of Offer.
struct Offer {
    uint32_t pixelFormat;
    int32_t width, height;
    int64_t averageTimePerFrame;
    uint32_t bitRate;

    bool operator==(const Offer&) const = default;
};

std::vector<Offer> Offers(FakeV4l2Device& device)
{
    std::vector<Offer> offers;
    for (const auto& f : EnumerateCaptureFormats(device))
        offers.push_back({f.pixelFormat, f.width, f.height, f.averageTimePerFrame, f.bitRate});
    return offers;
}

// gtest finds this overload by argument-dependent lookup and uses it to print mismatching Offers,
// with the pixel format in hex.
void PrintTo(const Offer& o, std::ostream* os)
{
    *os << std::hex << o.pixelFormat << std::dec << " " << o.width << "x" << o.height << " "
        << o.averageTimePerFrame << " " << o.bitRate;
}

// A stepwise size with a step of 8 each way and one continuous interval range; as the first test
// expects, it yields its smallest and largest sizes, each at its fastest and slowest interval.
FakeFrameSize Stepwise(
    uint32_t minW, uint32_t minH, uint32_t maxW, uint32_t maxH, v4l2_fract fastest, v4l2_fract slowest)
{
    FakeFrameSize size;
    size.size.type = V4L2_FRMSIZE_TYPE_STEPWISE;
    size.size.stepwise = {minW, maxW, 8, minH, maxH, 8};
    v4l2_frmivalenum interval {};
    interval.type = V4L2_FRMIVAL_TYPE_CONTINUOUS;
    interval.stepwise = {fastest, slowest, {1, 1}};
    size.intervals.push_back(interval);
    return size;
}

TEST(CaptureFormats, EveryOfferInDeviceOrderWithItsBitRate)
{
    FakeV4l2Device device;
    device.formats = {
        {V4L2_PIX_FMT_YUYV, {Discrete(640, 480, {{1, 30}, {1001, 30000}}), Discrete(1280, 720, {{1, 10}})}},
        {V4L2_PIX_FMT_H264, {Discrete(1920, 1080, {{1, 30}})}}, // no converter: left out
        {V4L2_PIX_FMT_MJPEG, {Discrete(1920, 1080, {{1, 30}}), Discrete(4096, 2160, {{1, 60}})}},
        {V4L2_PIX_FMT_NV12, {Stepwise(160, 120, 640, 480, {1, 30}, {1, 5})}},
    };
    // Time per frame is 10,000,000 × numerator / denominator, truncated: 1/30 gives 333333 and
    // 1001/30000 gives 333666. The bit rate is width × height × bits × frames per second:
    // 640×480×16×30 = 147,456,000. MJPEG counts 24 bits and NV12 12 bits; 4096×2160×24×60 is about
    // 12.7 billion, which does not fit and becomes 4294967295.
    const std::vector<Offer> expected = {
        {V4L2_PIX_FMT_YUYV, 640, 480, 333333, 147456000},
        {V4L2_PIX_FMT_YUYV, 640, 480, 333666, 147308691}, // 29.97 frames per second, truncated
        {V4L2_PIX_FMT_YUYV, 1280, 720, 1000000, 147456000},
        {V4L2_PIX_FMT_MJPEG, 1920, 1080, 333333, 1492992000},
        {V4L2_PIX_FMT_MJPEG, 4096, 2160, 166666, 4294967295u}, // past 32 bits: saturated
        {V4L2_PIX_FMT_NV12, 160, 120, 333333, 6912000},
        {V4L2_PIX_FMT_NV12, 160, 120, 2000000, 1152000},
        {V4L2_PIX_FMT_NV12, 640, 480, 333333, 110592000},
        {V4L2_PIX_FMT_NV12, 640, 480, 2000000, 18432000},
    };
    EXPECT_EQ(Offers(device), expected);

    const auto formats = EnumerateCaptureFormats(device);
    // Compression is a four-character code: YUYV is reported as YUY2 at 16 bits per pixel.
    EXPECT_EQ(formats[0].compression, MakeFourcc('Y', 'U', 'Y', '2'));
    EXPECT_EQ(formats[0].bitCount, 16);
    EXPECT_EQ(formats[3].compression, MakeFourcc('M', 'J', 'P', 'G'));
    EXPECT_EQ(formats[5].compression, MakeFourcc('N', 'V', '1', '2'));
    // The exact fraction is kept next to the truncated average time per frame.
    EXPECT_EQ(formats[1].intervalNumerator, 1001u);
    EXPECT_EQ(formats[1].intervalDenominator, 30000u);
}

TEST(CaptureFormats, EachSizeListsItsFastestFirstInItsOwnPlaces)
{
    // Compression holds a single letter so that listed() can print it back; the height only needs
    // to follow the width.
    auto format = [](char subtype, int32_t width, int64_t interval) {
        CaptureFormat f;
        f.compression = static_cast<uint32_t>(subtype);
        f.width = width;
        f.height = width / 2;
        f.averageTimePerFrame = interval;
        return f;
    };
    auto listed = [](const std::vector<CaptureFormat>& formats) {
        std::string text;
        for (const CaptureFormat& f : formats)
            text += std::string(1, static_cast<char>(f.compression)) + std::to_string(f.width) + "@"
                + std::to_string(f.averageTimePerFrame) + " ";
        return text;
    };
    struct Case {
        std::vector<CaptureFormat> device;
        std::string offered;
    };
    // Sorting happens within each size's own positions. In the first case the 640 entries keep
    // slots 0 and 2 and the 1280 entries keep slots 1 and 3, each filled fastest first, so M1280
    // moves ahead of Y1280. Ties keep their order.
    const Case cases[] = {
        // A webcam's usual list: YUYV before MJPG, YUYV slow at the large size.
        {{format('Y', 640, 333333), format('Y', 1280, 1000000), format('M', 640, 333333),
             format('M', 1280, 333333)},
            "Y640@333333 M1280@333333 M640@333333 Y1280@1000000 "},
        // Equal rates keep the device's order; an unknown rate goes last.
        {{format('A', 320, 0), format('B', 320, 666666), format('C', 320, 666666), format('D', 320, 333333)},
            "D320@333333 B320@666666 C320@666666 A320@0 "},
        {{}, ""},
    };
    // Each case is taken by value because OrderFastestFirstPerSize sorts the vector in place.
    for (Case c : cases) {
        OrderFastestFirstPerSize(c.device);
        EXPECT_EQ(listed(c.device), c.offered);
    }
}

TEST(CaptureFormats, NonsenseFromTheDriverIsLeftOutOrMarkedUnknown)
{
    FakeV4l2Device device;
    // 0×0 and the 100000-wide size are dropped. A size whose intervals all have a zero numerator
    // or denominator, or that has none, stays with time and bit rate 0. 640×480 skips {0,0} and
    // uses 1/15: 666666 and 307200×16×15 = 73,728,000.
    device.formats = {{V4L2_PIX_FMT_YUYV,
        {
            Discrete(0, 0, {{1, 30}}),
            Discrete(100000, 480, {{1, 30}}),
            Discrete(3264, 2448, {{0, 30}, {1, 0}}), // no usable interval
            Discrete(320, 240, {}), // no interval at all
            Discrete(640, 480, {{0, 0}, {1, 15}}),
        }}};
    const std::vector<Offer> expected = {
        {V4L2_PIX_FMT_YUYV, 3264, 2448, 0, 0},
        {V4L2_PIX_FMT_YUYV, 320, 240, 0, 0},
        {V4L2_PIX_FMT_YUYV, 640, 480, 666666, 73728000},
    };
    EXPECT_EQ(Offers(device), expected);
}

TEST(CaptureFormats, SettingAFormatSetsSizeAndInterval)
{
    FakeV4l2Device device;
    device.formats = {{V4L2_PIX_FMT_YUYV, {Discrete(640, 480, {{1, 30}})}}};
    const CaptureFormat format = EnumerateCaptureFormats(device).at(0);
    ActiveFormat active;
    // For YUYV the line is 640×2 = 1280 bytes and the image 640×480×2 bytes.
    ASSERT_EQ(SetCaptureFormat(device, format, active), CaptureError::None);
    EXPECT_EQ(device.pixFormat.pixelformat, V4L2_PIX_FMT_YUYV);
    EXPECT_EQ(device.pixFormat.width, 640u);
    EXPECT_EQ(device.timePerFrame.denominator, 30u);
    EXPECT_EQ(active.bytesPerLine, 1280u);
    EXPECT_EQ(active.imageSize, 640u * 480 * 2);

    // A driver without frame intervals still streams.
    device.FailWith(FakeCall::SetStreamParameters, ENOTTY);
    EXPECT_EQ(SetCaptureFormat(device, format, active), CaptureError::None);

    // The fake answers with a width of 320 instead of 640; a driver that substitutes another size
    // is reported as Unsupported.
    device.adjustFormat = true;
    device.adjustedFormat = device.pixFormat;
    device.adjustedFormat.width = 320;
    EXPECT_EQ(SetCaptureFormat(device, format, active), CaptureError::Unsupported);

    // EBUSY from setting the format maps to Busy, whose text names another program.
    device.FailWith(FakeCall::SetFormat, EBUSY);
    EXPECT_EQ(SetCaptureFormat(device, format, active), CaptureError::Busy);
    EXPECT_STREQ(CaptureErrorText(CaptureError::Busy), "The camera is in use by another program.");
}

} // namespace
