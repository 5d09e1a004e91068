// The program itself: TarnwickWebcam started offscreen with a test camera and the kit
// registered in a temporary state directory puts keyed frames into "Virtual Camera".
#include "app/CSettings.h"
#include "kit/FrameChannelReader.h"
#include "kit/KitClasses.h"
#include "kit/KitDevices.h"
#include "platform/capture/TestCameraRegistration.h"
#include "tests/support/ServerEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

class ProgramTest : public testsupport::ServerEnvironment {
protected:
    ProgramTest()
        : ServerEnvironment({TW_GRAPH_SERVER, TW_DEVENUM_SERVER, TW_CONVERTER_SERVER, TW_CAPTURE_SERVER,
              TW_VMR_SERVER, TW_KEYING_SERVER, TW_KIT_SERVER})
    {
    }
};

TEST_F(ProgramTest, PutsKeyedFramesIntoTheVirtualCamera)
{
    std::ofstream(Root() / "camera.txt") << "name Studio Camera\nformat YUY2 160 120 30\n";
    std::string error;
    ASSERT_EQ(platform::InstallTestCamera(Root() / "camera.txt", error), S_OK) << error;
    const auto documents = Home() / "Documents/Tarnwick";
    std::filesystem::create_directories(documents / "TarnwickXML");
    std::filesystem::create_directories(documents / "StartupFilesWebcam");
    std::filesystem::copy_file(TW_DEFAULT_BACKGROUND, documents / "StartupFilesWebcam/defaultBackground.jpg");

    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    pid_t pid = -1;
    char* argv[] = {const_cast<char*>(TW_PROGRAM), nullptr};
    ASSERT_EQ(posix_spawn(&pid, TW_PROGRAM, nullptr, nullptr, argv, environ), 0);

    // The kit's idle picture is one colour; a camera frame of the listed size is not.
    bool keyed = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The reader joins the channel once the program's kit has made it.
    kit::FrameChannelReader reader(kit::DeviceChannelName(kVirtualCameraName));
    uint64_t after = 0;
    while (!keyed && std::chrono::steady_clock::now() < end) {
        const uint64_t sequence = reader.ReadNewest(after, [&](const uint8_t* frame, uint32_t w, uint32_t h) {
            keyed = w == 160 && h == 120 && std::memcmp(frame, frame + (w * h / 2) * 3, 3) != 0;
        });
        after = sequence != 0 ? sequence : after;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    int status = 0;
    const bool stillRunning = waitpid(pid, &status, WNOHANG) == 0;
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    EXPECT_TRUE(keyed);
    EXPECT_TRUE(stillRunning) << "the program ended on its own";
    // The program recorded the webcam it started with.
    CSettings settings;
    settings.sSettingsName = CSettings::kDefaultSettingsName;
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(settings.sWebcamName, L"Studio Camera");
}

} // namespace
