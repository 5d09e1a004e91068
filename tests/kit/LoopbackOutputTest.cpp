// The loopback writer against a fake node: the exact calls, the format, and the frames.
#include "kit/LoopbackOutput.h"
#include "kit/Picture.h"
#include "kit/Rgb24ToYuyv.h"
#include "tests/kit/FakeLoopback.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using namespace kit;
using kittest::FakeLoopback;

Picture Plain(int width, int height, uint8_t b, uint8_t g, uint8_t r)
{
    Picture p;
    p.Resize(width, height);
    for (size_t i = 0; i < p.pixels.size(); i += 3) {
        p.pixels[i] = b;
        p.pixels[i + 1] = g;
        p.pixels[i + 2] = r;
    }
    return p;
}

TEST(LoopbackOutput, SetsYuyvAtTheEvenSizeThenWritesWholeFrames)
{
    // The reference stays usable after ownership moves into the output, so what the fake recorded
    // can be read.
    auto owned = std::make_unique<FakeLoopback>();
    FakeLoopback& fake = *owned;
    LoopbackOutput output(std::move(owned));
    std::string error;
    // 641 x 361 is set as 640 x 360, rounded down to even because YUYV pairs pixels. bytesperline
    // is 640 * 2 = 1280, and sizeimage is 1280 * 360 = 460800, the size of each write below.
    ASSERT_TRUE(output.Configure(641, 361, 25, error)) << error;
    const v4l2_pix_format& pix = fake.format.fmt.pix;
    EXPECT_EQ(fake.format.type, V4L2_BUF_TYPE_VIDEO_OUTPUT);
    EXPECT_EQ(pix.width, 640u);
    EXPECT_EQ(pix.height, 360u);
    EXPECT_EQ(pix.pixelformat, static_cast<uint32_t>(V4L2_PIX_FMT_YUYV));
    EXPECT_EQ(pix.field, static_cast<uint32_t>(V4L2_FIELD_NONE));
    EXPECT_EQ(pix.bytesperline, 1280u);
    EXPECT_EQ(pix.sizeimage, 1280u * 360);
    EXPECT_EQ(pix.colorspace, static_cast<uint32_t>(V4L2_COLORSPACE_SMPTE170M));
    EXPECT_EQ(pix.quantization, static_cast<uint32_t>(V4L2_QUANTIZATION_LIM_RANGE));
    EXPECT_EQ(fake.parameters.type, V4L2_BUF_TYPE_VIDEO_OUTPUT);
    EXPECT_EQ(fake.parameters.parm.output.timeperframe.numerator, 1u);
    EXPECT_EQ(fake.parameters.parm.output.timeperframe.denominator, 25u);

    const Picture red = Plain(641, 361, 0, 0, 255);
    // Convert takes the source at the size passed to Configure; the extra column and row are
    // dropped, as the reference conversion shows.
    ASSERT_TRUE(output.Convert(red.pixels.data(), 641, 361));
    ASSERT_EQ(output.Send(), 0);
    // A second Send without a new Convert writes the same frame again.
    ASSERT_EQ(output.Send(), 0);
    const std::vector<std::string> expected {"QUERYCAP", "S_FMT", "S_PARM", "write 460800", "write 460800"};
    EXPECT_EQ(fake.calls, expected);
    std::vector<uint8_t> reference(640 * 360 * 2);
    Rgb24ToYuyv(red.pixels.data(), 641, 361, reference.data(), 640, 360);
    EXPECT_EQ(fake.Frames()[0], reference);
    EXPECT_EQ(fake.Frames()[0][0], 82) << "red's luma, limited range";

    const Picture small = Plain(320, 180, 0, 0, 0);
    EXPECT_FALSE(output.Convert(small.pixels.data(), 320, 180)) << "a picture of another size is not taken";
    // The fake's next write fails with ENODEV, and Send returns that errno.
    fake.writeError = ENODEV;
    EXPECT_EQ(output.Send(), ENODEV);
}

TEST(LoopbackOutput, RefusesANodeHeldWithAnotherFormatOrNoOutput)
{
    struct Case {
        const char* name;
        uint32_t caps;
        uint32_t heldWidth;
        int setFormatError;
        int width;
        std::vector<std::string> calls;
    };
    // The calls stop at the first failed check. Capabilities and width are checked before S_FMT,
    // so width 1, rounded down to 0, never reaches S_FMT. A node held at 320 wide, or one that is
    // busy, fails at S_FMT, before S_PARM.
    const Case cases[] = {
        {"held at another size", V4L2_CAP_VIDEO_OUTPUT, 320, 0, 640, {"QUERYCAP", "S_FMT"}},
        {"busy", V4L2_CAP_VIDEO_OUTPUT, 0, EBUSY, 640, {"QUERYCAP", "S_FMT"}},
        {"capture only", V4L2_CAP_VIDEO_CAPTURE, 0, 0, 640, {"QUERYCAP"}},
        {"one pixel wide", V4L2_CAP_VIDEO_OUTPUT, 0, 0, 1, {"QUERYCAP"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owned = std::make_unique<FakeLoopback>();
        FakeLoopback& fake = *owned;
        fake.caps = c.caps;
        fake.heldWidth = c.heldWidth;
        fake.setFormatError = c.setFormatError;
        LoopbackOutput output(std::move(owned));
        std::string error;
        EXPECT_FALSE(output.Configure(c.width, 480, 25, error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(output.Configured());
        EXPECT_EQ(fake.calls, c.calls);
        const Picture picture = Plain(c.width, 480, 1, 2, 3);
        EXPECT_FALSE(output.Convert(picture.pixels.data(), c.width, 480));
        // While unconfigured, Convert refuses and Send returns EINVAL.
        EXPECT_EQ(output.Send(), EINVAL);
    }
}

} // namespace
