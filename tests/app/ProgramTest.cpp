// The program itself: TarnwickWebcam started offscreen with a test camera and the kit
// registered in a temporary state directory puts keyed frames into "Virtual Camera", and ends
// on the session's closing signals as its close box ends it.
#include "app/CSettings.h"
#include "kit/FrameChannelReader.h"
#include "kit/KitClasses.h"
#include "kit/KitDevices.h"
#include "platform/capture/TestCameraRegistration.h"
#include "tests/support/ServerEnvironment.h"
#include "tests/support/SmallSharedMemory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

class ProgramTest : public testsupport::ServerEnvironment {
protected:
    ProgramTest()
        : ServerEnvironment({TW_GRAPH_SERVER, TW_DEVENUM_SERVER, TW_CONVERTER_SERVER, TW_CAPTURE_SERVER,
              TW_VMR_SERVER, TW_KEYING_SERVER, TW_KIT_SERVER})
    {
    }

    // The test camera and the folders the installer makes, then the program, offscreen.
    void SetUp() override
    {
        ServerEnvironment::SetUp();
        std::ofstream(Root() / "camera.txt") << "name Studio Camera\nformat YUY2 160 120 30\n";
        std::string error;
        ASSERT_EQ(platform::InstallTestCamera(Root() / "camera.txt", error), S_OK) << error;
        std::filesystem::create_directories(Documents() / "TarnwickXML");
        std::filesystem::create_directories(Documents() / "StartupFilesWebcam");
        std::filesystem::copy_file(
            TW_DEFAULT_BACKGROUND, Documents() / "StartupFilesWebcam/defaultBackground.jpg");
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    void TearDown() override
    {
        unsetenv("XDG_RUNTIME_DIR");
        ServerEnvironment::TearDown();
    }

    std::filesystem::path Documents() const { return Home() / "Documents/Tarnwick"; }

    static pid_t StartProgram()
    {
        pid_t pid = -1;
        char* argv[] = {const_cast<char*>(TW_PROGRAM), nullptr};
        EXPECT_EQ(posix_spawn(&pid, TW_PROGRAM, nullptr, nullptr, argv, environ), 0);
        return pid;
    }

    // The program in a mount namespace of its own with a 4 MiB tmpfs on /dev/shm and on
    // runtime, its standard error into told; -1 when the namespace or the mounts are refused.
    static pid_t StartProgramWithSmallSharedMemory(
        const std::filesystem::path& runtime, const std::filesystem::path& told)
    {
        int refused[2];
        if (pipe2(refused, O_CLOEXEC) != 0)
            return -1;
        const int out = open(told.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        char* argv[] = {const_cast<char*>(TW_PROGRAM), nullptr};
        const pid_t pid = fork();
        EXPECT_NE(pid, -1) << std::strerror(errno);
        if (pid == 0) {
            if (!testsupport::MountSmallSharedMemory(runtime.c_str())) {
                (void)!write(refused[1], "r", 1);
                _exit(1);
            }
            dup2(out, STDERR_FILENO);
            execve(TW_PROGRAM, argv, environ);
            _exit(127);
        }
        close(refused[1]);
        close(out);
        // The pipe closes unread once the program runs.
        char byte = 0;
        const bool wasRefused = pid < 0 || read(refused[0], &byte, 1) == 1;
        close(refused[0]);
        if (wasRefused && pid > 0)
            waitpid(pid, nullptr, 0);
        return wasRefused ? -1 : pid;
    }
};

// Every file below folder (none when it does not exist), with its bytes.
std::map<std::string, std::string> FilesBelow(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[it->path().string()] = bytes.str();
    }
    return files;
}

// The files below any of folders that process pid has mapped: its shared memory.
std::set<std::string> MappedFilesBelow(pid_t pid, const std::vector<std::filesystem::path>& folders)
{
    std::set<std::string> mapped;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        const size_t path = line.find(" /");
        if (path == std::string::npos)
            continue;
        const std::string file = line.substr(path + 1);
        for (const std::filesystem::path& folder : folders)
            if (file.starts_with(folder.string() + "/"))
                mapped.insert(file);
    }
    return mapped;
}

// Waits up to seconds for pid to end; its wait status, or -1 when it had to be killed.
int WaitForExit(pid_t pid, int seconds)
{
    int status = 0;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

TEST_F(ProgramTest, PutsKeyedFramesIntoTheVirtualCamera)
{
    const pid_t pid = StartProgram();
    ASSERT_GT(pid, 0);

    // The kit's idle picture is one colour; a camera frame of the listed size is not.
    bool keyed = false;
    const auto end = Clock::now() + std::chrono::seconds(30);
    // The reader joins the channel once the program's kit has made it.
    kit::FrameChannelReader reader(kit::DeviceChannelName(kVirtualCameraName));
    uint64_t after = 0;
    while (!keyed && Clock::now() < end) {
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

// Wherever the kit keeps its channel (shared memory, or files in the runtime folder), the
// program leaves none of it behind, and its settings files as they were.
TEST_F(ProgramTest, EachClosingSignalEndsItAsTheCloseBoxDoes)
{
    const std::filesystem::path runtime = Root() / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::vector<std::filesystem::path> channelPlaces {"/dev/shm", runtime};

    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const auto runtimeBefore = FilesBelow(runtime);
        const pid_t pid = StartProgram();
        ASSERT_GT(pid, 0);

        // Running: the channel's control block and a frame segment are mapped.
        std::set<std::string> channel;
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (channel.size() < 2 && Clock::now() < end && waitpid(pid, nullptr, WNOHANG) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            channel = MappedFilesBelow(pid, channelPlaces);
        }
        ASSERT_GE(channel.size(), 2u) << "the program did not start the virtual camera";
        // Start-up saves the settings as it goes: wait for the files to settle.
        auto settingsBefore = FilesBelow(Documents() / "TarnwickXML");
        for (int unchanged = 0; unchanged < 5 && Clock::now() < end;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            auto settings = FilesBelow(Documents() / "TarnwickXML");
            unchanged = settings == settingsBefore ? unchanged + 1 : 0;
            settingsBefore = std::move(settings);
        }

        kill(pid, signal);
        const int status = WaitForExit(pid, 20);
        ASSERT_NE(status, -1) << "the program did not end";
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
        for (const std::string& file : channel)
            EXPECT_FALSE(std::filesystem::exists(file.substr(0, file.find(" (deleted)")))) << file << " left";
        EXPECT_EQ(FilesBelow(runtime), runtimeBefore);
        EXPECT_FALSE(settingsBefore.empty());
        EXPECT_EQ(FilesBelow(Documents() / "TarnwickXML"), settingsBefore);
    }
}

// Shared memory too small for 1280 x 720 frames, wherever the kit keeps its channel: the
// program says once that "Virtual Camera" cannot publish and why, runs on, and ends on SIGTERM
// as its close box ends it.
TEST_F(ProgramTest, RunsOnWhenSharedMemoryIsTooSmallForItsFrames)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small /dev/shm of its own needs root";
    // The camera's only size is the output size the program offers.
    std::ofstream(Root() / "camera.txt") << "name Studio Camera\nformat YUY2 1280 720 30\n";
    std::string error;
    ASSERT_EQ(platform::InstallTestCamera(Root() / "camera.txt", error), S_OK) << error;
    const std::filesystem::path runtime = Root() / "runtime";
    std::filesystem::create_directories(runtime);
    const std::filesystem::path told = Root() / "stderr.txt";
    const std::string cannotPublish = "\"Virtual Camera\" cannot publish";
    const auto readTold = [&] {
        std::ifstream in(told);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    struct Case {
        const char* name;
        bool runtimeFolder; // false: XDG_RUNTIME_DIR unset
        std::filesystem::path channelFolder;
    };
    for (const Case& c :
        {Case {"/dev/shm of 4 MiB", false, "/dev/shm"}, Case {"runtime folder of 4 MiB", true, runtime}}) {
        SCOPED_TRACE(c.name);
        if (c.runtimeFolder)
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        const pid_t pid = StartProgramWithSmallSharedMemory(runtime, told);
        if (pid == -1)
            GTEST_SKIP() << "no private mount namespace with a small tmpfs here";

        int status = 0;
        bool ended = false;
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (!ended && readTold().find(cannotPublish) == std::string::npos && Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ended = waitpid(pid, &status, WNOHANG) == pid;
        }
        // Frames keep coming with nowhere to go: a couple of seconds of them without a crash.
        const auto watched = Clock::now() + std::chrono::seconds(2);
        while (!ended && Clock::now() < watched) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ended = waitpid(pid, &status, WNOHANG) == pid;
        }
        if (!ended) {
            kill(pid, SIGTERM);
            status = WaitForExit(pid, 20);
        }
        const std::string text = readTold();
        EXPECT_FALSE(ended) << "ended on its own, " << (WIFSIGNALED(status) ? "by signal " : "with code ")
                            << (WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status)) << ": " << text;
        const size_t first = text.find(cannotPublish);
        ASSERT_NE(first, std::string::npos) << text;
        EXPECT_EQ(first, text.rfind(cannotPublish)) << "told once: " << text;
        const std::string line = text.substr(first, text.find('\n', first) - first);
        EXPECT_NE(
            line.find(" in " + c.channelFolder.string() + " (No space left on device)"), std::string::npos)
            << line;
        ASSERT_NE(status, -1) << "the program did not end on SIGTERM";
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    }
}

} // namespace
