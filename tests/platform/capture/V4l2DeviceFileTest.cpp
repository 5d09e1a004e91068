// The real device path on a machine without a webcam: what is not a camera is refused.
#include "platform/capture/V4l2DeviceFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace platform;

// A missing path and an existing file that is no device are told apart: Open returns null for
// each, with NotFound for the first and NotACaptureDevice for /dev/null.
TEST(V4l2DeviceFile, RefusesWhatIsNoCaptureDevice)
{
    CaptureError error = CaptureError::None;
    EXPECT_EQ(V4l2DeviceFile::Open("/nonexistent/video0", error), nullptr);
    EXPECT_EQ(error, CaptureError::NotFound);
    EXPECT_EQ(V4l2DeviceFile::Open("/dev/null", error), nullptr);
    EXPECT_EQ(error, CaptureError::NotACaptureDevice);
}

TEST(V4l2DeviceFile, ListsOnlyCaptureNodes)
{
    // The directory name carries the process id, so concurrent runs of this test do not share
    // files.
    const auto dir = std::filesystem::temp_directory_path() / ("tw_v4l2_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (const char* name : {"video0", "video12", "videoX", "media0"})
        std::ofstream(dir / name) << "not a device";
    // Names shaped like capture nodes are plain files here, so the listing must look past names
    // and return nothing; a missing directory also gives an empty list.
    EXPECT_TRUE(ListV4l2CaptureDevices(dir.string()).empty());
    EXPECT_TRUE(ListV4l2CaptureDevices((dir / "missing").string()).empty());
    std::filesystem::remove_all(dir);
}

} // namespace
