// The channel under load: a writer at full speed, changing sizes now and then, and readers in
// other processes and in this one checking every frame; none may see a torn frame, nor a frame
// lent out change while the loan lasts.
#include "kit/FrameChannelReader.h"
#include "kit/FrameChannelWriter.h"
#include "kit/KitClasses.h"
#include "kit/KitDevices.h"
#include "tests/kit/KitProcesses.h"
#include "tests/kit/StressFrame.h"
#include "tests/support/IsolatedEnvironment.h"

#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace kit;

class FrameChannelStressTest : public testsupport::IsolatedEnvironment {};

// A reader probe that ran to its end printed how many frames it read and how many were torn.
void ExpectFinishedProbeReadWholeFrames(kittest::Probe& probe, uint64_t moreThan)
{
    std::string printed;
    ASSERT_EQ(kittest::FinishProbe(probe, printed), 0) << printed;
    std::istringstream counts(printed);
    uint64_t frames = 0, torn = 0;
    counts >> frames >> torn;
    EXPECT_GT(frames, moreThan) << printed;
    EXPECT_EQ(torn, 0u) << printed;
}

TEST_F(FrameChannelStressTest, ReadersInOtherProcessesNeverSeeATornFrame)
{
    const ChannelName name = DeviceChannelName(kVirtualCameraName);
    FrameChannelWriter writer(name);
    ASSERT_EQ(writer.Claim(), 0);
    writer.Offer(320, 240, 25);

    std::vector<kittest::Probe> probes;
    for (int i = 0; i < 3; ++i)
        probes.push_back(kittest::StartProbe({"stress", "2"}));

    std::atomic<bool> done {false};
    std::atomic<uint64_t> localFrames {0};
    std::atomic<uint64_t> localTorn {0};
    std::thread local([&] {
        FrameChannelReader reader(name);
        ASSERT_EQ(reader.Join(), 0);
        uint64_t last = 0;
        while (!done) {
            const uint64_t sequence = reader.ReadNewest(last, [&](const uint8_t* frame, uint32_t w, uint32_t h) {
                ++localFrames;
                localTorn += !kittest::StressFrameIntact(frame, w, h);
            });
            last = sequence ? sequence : last;
        }
    });
    // Lends frames out and keeps each a while the writer goes on, across segment changes too;
    // the last release of a loan happens on another thread.
    std::atomic<uint64_t> lentFrames {0};
    std::atomic<uint64_t> lentTorn {0};
    std::atomic<uint64_t> secondLoans {0};
    std::thread lender([&] {
        auto reader = std::make_shared<FrameChannelReader>(name);
        uint64_t last = 0;
        while (!done) {
            std::shared_ptr<const LentFrame> lent = reader->LendNewest(last);
            if (!lent)
                continue;
            secondLoans += reader->LendNewest(0) != nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++lentFrames;
            lentTorn += !kittest::StressFrameIntact(lent->bytes, lent->width, lent->height);
            last = lent->sequence;
            std::thread([held = std::move(lent)] {}).join();
        }
    });

    // Sizes change now and then, growing the buffers into a new segment twice.
    const uint32_t sizes[][2] = {{160, 120}, {320, 240}, {64, 48}, {640, 480}, {320, 240}};
    // A frame that finds every free buffer pinned (readers here check whole frames while
    // they pin them) is dropped, never waited for.
    uint64_t written = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    while (std::chrono::steady_clock::now() < end) {
        const auto& size = sizes[(written / 200) % std::size(sizes)];
        uint8_t* buffer = writer.Begin(size[0], size[1]);
        if (!buffer)
            continue;
        kittest::FillStressFrame(buffer, size[0], size[1], written);
        writer.Publish();
        ++written;
    }
    done = true;
    local.join();
    lender.join();

    for (kittest::Probe& probe : probes)
        ExpectFinishedProbeReadWholeFrames(probe, 10);
    EXPECT_GT(localFrames.load(), 10u);
    EXPECT_EQ(localTorn.load(), 0u);
    EXPECT_GT(lentFrames.load(), 10u);
    EXPECT_EQ(lentTorn.load(), 0u);
    EXPECT_EQ(secondLoans.load(), 0u) << "a reader lends one frame at a time";
    EXPECT_GT(written, 100u);
}

// Writers in other processes started and killed at random, each taking the channel over from
// the last, and readers joining and killed at random beside readers that stay: every frame the
// staying readers get is whole, and they keep getting frames from writer after writer.
TEST_F(FrameChannelStressTest, WritersAndReadersStartedAndKilledAtRandomNeverShowATornFrame)
{
    const ChannelName name = DeviceChannelName(kVirtualCameraName);
    std::mt19937 random(std::random_device {}());
    const auto kill = [](kittest::Probe& probe) {
        ::kill(probe.pid, SIGKILL);
        std::string printed;
        kittest::FinishProbe(probe, printed);
    };
    kittest::Probe writer = kittest::StartProbe({"write"});
    std::string line;
    ASSERT_TRUE(kittest::ReadLine(writer, line));
    std::vector<kittest::Probe> staying;
    for (int i = 0; i < 2; ++i)
        staying.push_back(kittest::StartProbe({"stress", "3"}));

    std::atomic<bool> done {false};
    std::atomic<uint64_t> lentFrames {0}, lentTorn {0};
    std::thread lender([&] {
        auto reader = std::make_shared<FrameChannelReader>(name);
        uint64_t last = 0;
        while (!done) {
            std::shared_ptr<const LentFrame> lent = reader->LendNewest(last);
            if (!lent)
                continue;
            ++lentFrames;
            lentTorn += !kittest::StressFrameIntact(lent->bytes, lent->width, lent->height);
            last = lent->sequence;
        }
    });

    int writers = 1;
    std::vector<kittest::Probe> passing;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    for (int turn = 0; std::chrono::steady_clock::now() < end; ++turn) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(10, 150)(random)));
        if (turn % 2 == 0) {
            kill(writer);
            writer = kittest::StartProbe({"write"});
            kittest::ReadLine(writer, line); // writing from now on
            ++writers;
        } else if (passing.empty() || std::uniform_int_distribution(0, 1)(random) == 0) {
            passing.push_back(kittest::StartProbe({"stress", "2"}));
        } else {
            kill(passing.back());
            passing.pop_back();
        }
    }
    // The writer goes first, so the last reader to leave removes the channel.
    kill(writer);
    done = true;
    lender.join();
    for (kittest::Probe& probe : passing)
        kill(probe);
    // Writers restart every few frames, and an instrumented writer takes long to start: the
    // staying readers are asked only to have seen frames, every one of them whole.
    for (kittest::Probe& probe : staying)
        ExpectFinishedProbeReadWholeFrames(probe, 0);
    EXPECT_GT(lentFrames.load(), 10u);
    EXPECT_EQ(lentTorn.load(), 0u);
    EXPECT_GE(writers, 3);
}

} // namespace
