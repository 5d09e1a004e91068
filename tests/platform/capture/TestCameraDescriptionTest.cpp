/*
 * Checks TestCameraDescription::Parse on a description that uses each kind of line. It then feeds
 * texts that each break one rule, expecting no result and a non-empty error. A bad third line must
 * produce an error that starts with its line number.
 */
#include "platform/capture/TestCameraDescription.h"

#include "kit/PellixControl.h"
#include "platform/capture/CaptureMediaTypes.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

TEST(TestCameraDescription, ReadsEveryKindOfLine)
{
    std::string error;
    const auto description = TestCameraDescription::Parse(R"(# a kit-like camera
name  Studio Camera 2
scene white-paper
in-use yes
still-starting yes
format YUY2 640 480 30
format MJPG 3264 2448 15 0     # a zero bit rate
format RGB24 3 3 0
property white-balance 2800 6500 10 4600 auto manual
property gain 0 255 1 64 manual
property-set {17C85450-EF54-44CE-B1BA-EC4E2E46FF9C} 2 S_OK
)",
        error);
    ASSERT_TRUE(description) << error;
    EXPECT_EQ(description->name, L"Studio Camera 2");
    EXPECT_EQ(description->scene, TestCameraScene::WhitePaper);
    EXPECT_TRUE(description->inUse);
    EXPECT_TRUE(description->stillStarting);
    ASSERT_EQ(description->formats.size(), 3u);
    const CaptureFormat& yuy2 = description->formats[0];
    EXPECT_TRUE(CaptureSubtype(yuy2) == MEDIASUBTYPE_YUY2);
    // 30 frames a second in 100-nanosecond units is 10000000 / 30, truncated to 333333.
    EXPECT_EQ(yuy2.averageTimePerFrame, 333333);
    // YUY2 carries 16 bits a pixel, so the rate is 640 by 480 pixels times 16 bits times 30
    // frames.
    EXPECT_EQ(yuy2.bitRate, 640u * 480 * 16 * 30);
    EXPECT_EQ(description->formats[1].width, 3264);
    // The trailing 0 on the MJPG line sets the bit rate explicitly in place of the computed one.
    EXPECT_EQ(description->formats[1].bitRate, 0u);
    EXPECT_TRUE(CaptureSubtype(description->formats[2]) == MEDIASUBTYPE_RGB24);
    // A frame rate of 0 yields a frame duration of 0.
    EXPECT_EQ(description->formats[2].averageTimePerFrame, 0);
    const auto& whiteBalance = description->properties[static_cast<size_t>(CameraProperty::WhiteBalance)];
    ASSERT_TRUE(whiteBalance);
    EXPECT_EQ(whiteBalance->step, 10);
    EXPECT_EQ(whiteBalance->flags, kPropertyFlagAuto | kPropertyFlagManual);
    // A property the description leaves out stays empty.
    EXPECT_FALSE(description->properties[static_cast<size_t>(CameraProperty::Exposure)]);
    ASSERT_EQ(description->propertySets.size(), 1u);
    EXPECT_TRUE(description->propertySets[0].set == PROPSETID_PellixCamera);
    EXPECT_EQ(description->propertySets[0].support, 2u);
}

TEST(TestCameraDescription, RefusesWhatIsNoDescriptionAndSaysWhere)
{
    const char* cases[] = {
        "scene green-screen\n", // no name
        "name A\nformat YUY2 641 480 30\n", // odd width for a YUV format
        "name A\nformat XYZ1 640 480 30\n",
        "name A\nformat RGB24 0 480 30\n",
        "name A\nformat RGB24 640 480\n",
        "name A\nproperty brightness 10 0 1 5 manual\n",
        "name A\nproperty brightness 0 10 1 11 manual\n",
        "name A\nproperty hue 0 10 1 5 manual\n",
        "name A\nproperty gain 0 10 1 5 sometimes\n",
        "name A\nproperty-set not-a-guid 2 S_OK\n",
        "name A\nin-use maybe\n",
        "name A\nstill-starting\n",
        "name A\nzoom 3\n",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(TestCameraDescription::Parse(text, error));
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_FALSE(TestCameraDescription::Parse("name A\n\nformat RGB24 640 480 x\n", error));
    EXPECT_EQ(error.rfind("line 3:", 0), 0u) << error;
}

} // namespace
