// The channel against what other users and a small machine do to it: objects another user
// planted under every name the rules let them use, and a shared-memory folder too small for the
// frames. Both need root (to become another user, to mount a small folder of its own).
#include "kit/ChannelLocation.h"
#include "kit/FrameChannelReader.h"
#include "kit/FrameChannelWriter.h"
#include "kit/KitClasses.h"
#include "kit/KitDevices.h"
#include "tests/support/IsolatedEnvironment.h"
#include "tests/support/SmallSharedMemory.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace kit;
using std::filesystem::path;
using std::filesystem::perms;

constexpr uid_t kNobody = 65534;

class ChannelHostileTest : public testsupport::IsolatedEnvironment {
protected:
    void SetUp() override
    {
        IsolatedEnvironment::SetUp();
        if (geteuid() != 0)
            GTEST_SKIP() << "becoming another user and mounting a folder need root";
        // Others may pass through to the folders made for them below.
        std::filesystem::permissions(Root(), perms::owner_all | perms::group_exec | perms::others_exec);
    }
    void TearDown() override
    {
        unsetenv("XDG_RUNTIME_DIR");
        IsolatedEnvironment::TearDown();
    }

    // Runs body in a child process and gives its exit code (-1 when killed).
    template <typename Body>
    static int InChild(Body body)
    {
        const pid_t child = fork();
        if (child == 0) {
            body();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// What is at a path, as lstat and the bytes tell.
std::string Describe(const path& at)
{
    struct stat status {};
    if (lstat(at.c_str(), &status) != 0)
        return "missing";
    std::ostringstream text;
    text << std::oct << status.st_mode << std::dec << ' ' << status.st_uid << ' ' << status.st_ino << ' '
         << status.st_size << ' ' << status.st_mtim.tv_sec << '.' << status.st_mtim.tv_nsec;
    if (S_ISREG(status.st_mode)) {
        std::ifstream in(at, std::ios::binary);
        text << ' ' << std::string(std::istreambuf_iterator<char>(in), {});
    }
    return text.str();
}

// Another user plants objects under every name the rules let them predict, in every folder they
// can write that the channel might use, before the owner starts: the owner's readers get the
// picture within a second, and nothing planted is read, written, followed or removed.
TEST_F(ChannelHostileTest, ObjectsAnotherUserPlantedAreNeitherUsedNorFollowed)
{
    struct Case {
        const char* name;
        perms runtimeMode; // none: XDG_RUNTIME_DIR unset
        uid_t runtimeOwner;
    };
    const Case cases[] = {
        {"runtime folder of the owner's own", perms::owner_all, 0},
        {"no runtime folder", perms::none, 0},
        {"another user's runtime folder", perms::owner_all, kNobody},
        {"runtime folder anyone can write", perms::all, 0},
    };
    // The names the channel would use in a runtime folder, the only ones without a random part.
    const path trusted = Root() / "trusted";
    std::filesystem::create_directory(trusted);
    std::filesystem::permissions(trusted, perms::owner_all);
    setenv("XDG_RUNTIME_DIR", trusted.c_str(), 1);
    ChannelLocation location;
    ASSERT_EQ(location.Find(DeviceChannelName(kVirtualCameraName), false), 0);
    const std::string fixed = location.ControlName();
    const path bait = Root() / "bait";
    std::ofstream(bait) << "bait";
    std::filesystem::permissions(bait, perms::owner_read | perms::owner_write);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsetenv("XDG_RUNTIME_DIR");
        std::vector<path> folders {"/dev/shm"};
        if (c.runtimeMode != perms::none) {
            const path runtime = Root() / c.name;
            std::filesystem::create_directory(runtime);
            std::filesystem::permissions(runtime, c.runtimeMode);
            ASSERT_EQ(chown(runtime.c_str(), c.runtimeOwner, static_cast<gid_t>(-1)), 0);
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            folders.push_back(runtime);
        }
        std::vector<path> planted;
        for (const path& folder : folders)
            for (const std::string& name : {fixed, FramesName(fixed, 1), FramesName(fixed, 2), FramesName(fixed, 3)})
                planted.push_back(folder / name);
        planted.push_back(StateDirectory() / ("channel-" + fixed.substr(fixed.find('-', 3) + 1)));
        // Open to all, a link to the owner's file, a FIFO, private to the other user.
        const int exit = InChild([&] {
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
                _exit(1);
            for (size_t i = 0; i < planted.size(); ++i) {
                const char* at = planted[i].c_str();
                if (i % 4 == 1) {
                    symlink(bait.c_str(), at);
                } else if (i % 4 == 2) {
                    mkfifo(at, 0666);
                } else {
                    const int fd = open(at, O_WRONLY | O_CREAT | O_EXCL, i % 4 == 0 ? 0666 : 0600);
                    if (fd >= 0) {
                        fchmod(fd, i % 4 == 0 ? 0666 : 0600);
                        write(fd, "planted", 7);
                        close(fd);
                    }
                }
            }
        });
        ASSERT_EQ(exit, 0);
        std::vector<std::string> before;
        for (const path& at : planted)
            before.push_back(Describe(at));
        ASSERT_NE(before[0], "missing") << "planted in /dev/shm";
        const std::string baitBefore = Describe(bait);

        {
            const auto start = std::chrono::steady_clock::now();
            FrameChannelWriter writer(DeviceChannelName(kVirtualCameraName));
            ASSERT_EQ(writer.Claim(), 0);
            uint8_t* frame = writer.Begin(64, 48);
            ASSERT_NE(frame, nullptr);
            std::memset(frame, 9, FrameBytes(64, 48));
            writer.Publish();
            FrameChannelReader reader(DeviceChannelName(kVirtualCameraName));
            int value = -1;
            while (value != 9 && std::chrono::steady_clock::now() - start < std::chrono::seconds(1))
                reader.ReadNewest(0, [&](const uint8_t* bytes, uint32_t, uint32_t) { value = bytes[0]; });
            EXPECT_EQ(value, 9) << "the owner's reader gets the picture within a second";
            EXPECT_EQ(writer.Folder(), c.runtimeOwner == 0 && c.runtimeMode == perms::owner_all
                    ? path(std::getenv("XDG_RUNTIME_DIR"))
                    : path("/dev/shm"));
        }
        for (size_t i = 0; i < planted.size(); ++i)
            EXPECT_EQ(Describe(planted[i]), before[i]) << planted[i];
        EXPECT_EQ(Describe(bait), baitBefore);
        for (const path& at : planted)
            unlink(at.c_str());
    }
}

// With no room for the frames, the renderer says once why "Virtual Camera" cannot publish and
// runs on; the program reading and feeding it ends normally.
TEST_F(ChannelHostileTest, ASharedMemoryFolderTooSmallForTheFramesIsToldOnceAndTheRendererRunsOn)
{
    struct Case {
        const char* name;
        bool runtimeFolder;
    };
    for (const Case& c : {Case {"/dev/shm of 4 MiB", false}, Case {"runtime folder of 4 MiB", true}}) {
        SCOPED_TRACE(c.name);
        const path runtime = Root() / "runtime";
        const path told = Root() / "told.txt";
        std::filesystem::create_directories(runtime);
        if (c.runtimeFolder)
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        const int exit = InChild([&] {
            if (!testsupport::MountSmallSharedMemory(runtime.c_str()))
                _exit(77);
            const int out = open(told.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            execl(TW_KIT_PROBE, TW_KIT_PROBE, "render", "1280", "720", "400", static_cast<char*>(nullptr));
            _exit(78);
        });
        if (exit == 77)
            GTEST_SKIP() << "no private mount namespace with a small tmpfs here";
        std::ifstream in(told);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(exit, 0) << text;
        const size_t first = text.find("\"Virtual Camera\" cannot publish");
        EXPECT_NE(first, std::string::npos) << text;
        EXPECT_EQ(first, text.rfind("\"Virtual Camera\" cannot publish")) << "told once: " << text;
        EXPECT_NE(text.find("(No space left on device)"), std::string::npos) << text;
    }
}

} // namespace
