// The channel between writers and readers: where it lives and what it leaves behind, a writer
// that follows another under a joined reader, stuck readers beside live ones, and a segment cut
// short under a reader.
#include "kit/BusErrorGuard.h"
#include "kit/ChannelLocation.h"
#include "kit/FrameChannelReader.h"
#include "kit/FrameChannelWriter.h"
#include "kit/KitClasses.h"
#include "kit/KitDevices.h"
#include "tests/kit/KitProcesses.h"
#include "tests/kit/StressFrame.h"
#include "tests/support/IsolatedEnvironment.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace kit;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class FrameChannelTest : public testsupport::IsolatedEnvironment {
protected:
    // /dev/shm unless a case says otherwise.
    void SetUp() override
    {
        IsolatedEnvironment::SetUp();
        unsetenv("XDG_RUNTIME_DIR");
    }
    void TearDown() override
    {
        unsetenv("XDG_RUNTIME_DIR");
        IsolatedEnvironment::TearDown();
    }

    static ChannelName Name() { return DeviceChannelName(kVirtualCameraName); }

    // Publishes a frame of width x height filled with value.
    static void Publish(FrameChannelWriter& writer, uint32_t width, uint32_t height, uint8_t value)
    {
        uint8_t* frame = writer.Begin(width, height);
        ASSERT_NE(frame, nullptr);
        std::memset(frame, value, FrameBytes(width, height));
        writer.Publish();
    }

    // Publishes as Publish does once a buffer is free, within a second.
    static void PublishWhenFree(FrameChannelWriter& writer, uint32_t width, uint32_t height, uint8_t value)
    {
        uint8_t* frame = writer.Begin(width, height);
        for (int i = 0; i < 200 && !frame; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            frame = writer.Begin(width, height);
        }
        ASSERT_NE(frame, nullptr);
        std::memset(frame, value, FrameBytes(width, height));
        writer.Publish();
    }

    // The first byte of the newest frame above after, or -1; after moves on.
    static int ReadValue(FrameChannelReader& reader, uint64_t& after)
    {
        int value = -1;
        const uint64_t sequence = reader.ReadNewest(after, [&](const uint8_t* frame, uint32_t, uint32_t) {
            value = frame[0];
        });
        after = std::max(after, sequence);
        return value;
    }

    static std::set<std::string> Entries(const std::filesystem::path& folder)
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(FrameChannelTest, TheChannelLivesInTheUsersOwnFolderAndReleaseRemovesEverythingItMade)
{
    struct Case {
        const char* name;
        std::filesystem::perms runtimeMode; // none: XDG_RUNTIME_DIR unset
        bool runtimeUsed;
    };
    using std::filesystem::perms;
    const Case cases[] = {
        {"runtime folder of the user's own", perms::owner_all, true},
        {"no runtime folder", perms::none, false},
        {"runtime folder others can write", perms::all, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path runtime = Root() / c.name;
        unsetenv("XDG_RUNTIME_DIR");
        if (c.runtimeMode != perms::none) {
            std::filesystem::create_directory(runtime);
            std::filesystem::permissions(runtime, c.runtimeMode);
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        }
        const std::set<std::string> stateBefore = Entries(StateDirectory());
        std::string controlName;
        {
            FrameChannelWriter writer(Name());
            ASSERT_EQ(writer.Claim(), 0);
            Publish(writer, 4, 2, 7);
            ChannelLocation location;
            ASSERT_EQ(location.Find(Name(), false), 0);
            controlName = location.ControlName();
            EXPECT_EQ(location.Announced(), !c.runtimeUsed);
            EXPECT_EQ(writer.Folder(), c.runtimeUsed ? runtime : std::filesystem::path("/dev/shm"));
            const std::filesystem::path folder = writer.Folder();
            EXPECT_TRUE(std::filesystem::exists(folder / controlName));
            EXPECT_TRUE(std::filesystem::exists(folder / FramesName(controlName, 1)));
            if (c.runtimeUsed) {
                EXPECT_EQ(Entries(runtime).size(), 2u) << "the control block and one segment";
                EXPECT_EQ(Entries(StateDirectory()), stateBefore) << "nothing announced";
            } else {
                EXPECT_EQ(Entries(StateDirectory()).size(), stateBefore.size() + 1) << "the announcement";
                // The random part: 32 hex digits after "tw-".
                EXPECT_EQ(controlName.find_first_not_of("0123456789abcdef", 3), 35u) << controlName;
            }
            FrameChannelReader reader(Name());
            uint64_t after = 0;
            EXPECT_EQ(ReadValue(reader, after), 7);
        }
        EXPECT_FALSE(std::filesystem::exists("/dev/shm/" + controlName));
        EXPECT_FALSE(std::filesystem::exists("/dev/shm/" + FramesName(controlName, 1)));
        if (c.runtimeMode != perms::none) {
            EXPECT_TRUE(Entries(runtime).empty());
        }
        EXPECT_EQ(Entries(StateDirectory()), stateBefore) << "the announcement goes with the channel";
    }
}

// A writer that follows another, while a reader stays joined: the reader's next frame is the new
// writer's, however the old one went.
TEST_F(FrameChannelTest, ANewWritersFirstFrameReachesAJoinedReaderAtOnce)
{
    struct Case {
        const char* name;
        bool killed;
    };
    for (const Case& c : {Case {"left", false}, Case {"killed", true}}) {
        SCOPED_TRACE(c.name);
        std::string controlName;
        {
            FrameChannelReader reader(Name());
            uint64_t after = 0;
            if (c.killed) {
                kittest::Probe old = kittest::StartProbe({"write"});
                std::string line;
                kittest::ReadLine(old, line);
                bool read = false;
                for (int i = 0; i < 1000 && !read; ++i) {
                    read = reader.ReadNewest(after, [&](const uint8_t* frame, uint32_t w, uint32_t h) {
                        EXPECT_TRUE(kittest::StressFrameIntact(frame, w, h));
                    }) != 0;
                    std::this_thread::sleep_for(1ms);
                }
                kill(old.pid, SIGKILL);
                kittest::FinishProbe(old, line);
                ASSERT_TRUE(read);
            } else {
                FrameChannelWriter old(Name());
                ASSERT_EQ(old.Claim(), 0);
                Publish(old, 160, 120, 1);
                ASSERT_EQ(ReadValue(reader, after), 1);
            }
            FrameChannelWriter next(Name());
            ASSERT_EQ(next.Claim(), 0);
            ChannelLocation location;
            ASSERT_EQ(location.Find(Name(), false), 0);
            controlName = location.ControlName();
            const Clock::time_point published = Clock::now();
            Publish(next, 160, 120, 2);
            int value = -1;
            while (value == -1 && Clock::now() - published < 100ms)
                value = ReadValue(reader, after);
            EXPECT_EQ(value, 2) << "the new writer's frame, not the old segment's bytes";
        }
        // Nothing is left, of the killed writer either, once the last reader has gone.
        for (const std::string& entry : Entries("/dev/shm"))
            EXPECT_NE(entry.rfind(controlName, 0), 0u) << entry;
    }
}

// Stuck readers, each holding a different frame (lent out and kept, or pinned by a copy that
// never ends), beside a reader that keeps up: it gets nine frames in ten at 25 a second.
TEST_F(FrameChannelTest, StuckReadersLeaveTheOthersTheirFrames)
{
    for (int stuck : {2, 4, 8}) {
        SCOPED_TRACE(stuck);
        FrameChannelWriter writer(Name());
        ASSERT_EQ(writer.Claim(), 0);
        std::vector<std::shared_ptr<FrameChannelReader>> holders;
        std::vector<std::shared_ptr<const LentFrame>> kept;
        std::vector<std::thread> copiers;
        std::mutex lock;
        std::condition_variable released;
        bool release = false;
        std::atomic<int> copying {0};
        uint8_t value = 0;
        for (int i = 0; i < stuck; ++i) {
            PublishWhenFree(writer, 64, 48, ++value);
            if (i % 2 == 0) {
                holders.push_back(std::make_shared<FrameChannelReader>(Name()));
                kept.push_back(holders.back()->LendNewest(0));
                ASSERT_TRUE(kept.back());
                continue;
            }
            copiers.emplace_back([&] {
                FrameChannelReader reader(Name());
                reader.ReadNewest(0, [&](const uint8_t*, uint32_t, uint32_t) {
                    ++copying;
                    std::unique_lock held(lock);
                    released.wait(held, [&] { return release; });
                });
            });
            while (copying < static_cast<int>(copiers.size()))
                std::this_thread::sleep_for(1ms);
        }

        std::atomic<bool> done {false};
        std::atomic<int> received {0};
        std::thread live([&] {
            FrameChannelReader reader(Name());
            uint64_t after = 0;
            while (!done) {
                if (ReadValue(reader, after) > stuck)
                    ++received;
                std::this_thread::sleep_for(2ms);
            }
        });
        constexpr int kFrames = 25;
        for (int i = 0; i < kFrames; ++i) {
            std::this_thread::sleep_for(40ms);
            // A frame that finds no buffer free is dropped, and counts as one the reader missed.
            if (uint8_t* frame = writer.Begin(64, 48)) {
                std::memset(frame, stuck + 1 + i, FrameBytes(64, 48));
                writer.Publish();
            }
        }
        std::this_thread::sleep_for(40ms);
        done = true;
        live.join();
        {
            std::lock_guard held(lock);
            release = true;
        }
        released.notify_all();
        for (std::thread& copier : copiers)
            copier.join();
        EXPECT_GE(received.load(), kFrames * 9 / 10);
    }
}

// Another process of the user cuts the segment short under a reader: the copy that meets the
// missing memory is dropped, a frame lent out reads as zeros, the writer writes on, and the
// next segment is read.
TEST_F(FrameChannelTest, ASegmentCutShortCostsItsFramesButNoProcess)
{
    FrameChannelWriter writer(Name());
    ASSERT_EQ(writer.Claim(), 0);
    FrameChannelReader reader(Name());
    auto lender = std::make_shared<FrameChannelReader>(Name());
    uint64_t after = 0;
    Publish(writer, 64, 48, 1);
    ASSERT_EQ(ReadValue(reader, after), 1);
    Publish(writer, 64, 48, 2);
    std::shared_ptr<const LentFrame> lent = lender->LendNewest(0);
    ASSERT_TRUE(lent);
    ChannelLocation location;
    ASSERT_EQ(location.Find(Name(), false), 0);
    ASSERT_EQ(truncate((writer.Folder() / FramesName(location.ControlName(), 1)).c_str(), 0), 0);

    size_t sum = 0;
    const auto add = [&](const uint8_t* frame, uint32_t w, uint32_t h) {
        for (size_t i = 0; i < FrameBytes(w, h); ++i)
            sum += frame[i];
    };
    EXPECT_EQ(reader.ReadNewest(after, add), 0u) << "the copy is dropped";
    sum = 0;
    add(lent->bytes, lent->width, lent->height);
    EXPECT_EQ(sum, 0u) << "the lent frame reads as zeros";
    lent.reset();
    Publish(writer, 64, 48, 3);
    Publish(writer, 128, 96, 4); // a larger picture: a new segment
    EXPECT_EQ(ReadValue(reader, after), 4);
}

// A bus error that no guarded read is waiting for goes to the handler that was there before,
// or ends the process as it would have.
TEST(GuardedReadDeathTest, ABusErrorOutsideAGuardedReadIsLeftToTheHandlerBefore)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto faultOutside = [] {
        FILE* file = tmpfile();
        ASSERT_EQ(ftruncate(fileno(file), 4096), 0);
        auto* memory = static_cast<volatile uint8_t*>(
            mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fileno(file), 0));
        EXPECT_TRUE(GuardedRead(const_cast<uint8_t*>(memory), 4096, [&] { (void)memory[0]; }));
        ASSERT_EQ(ftruncate(fileno(file), 0), 0);
        (void)memory[0];
    };
    EXPECT_EXIT(
        {
            signal(SIGBUS, [](int) { _exit(42); });
            faultOutside();
        },
        ::testing::ExitedWithCode(42), "");
    // Killed by the signal, or ended by a sanitizer's handler that reports it.
    const auto ended = [](int status) { return !WIFEXITED(status) || WEXITSTATUS(status) != 0; };
    EXPECT_EXIT(faultOutside(), ended, "");
}

} // namespace
