// The renderer's own allocator: upstream writes frames straight into the device's channel,
// which publishes them without a copy when it can, and falls back to samples of their own
// memory, at once, whenever it cannot.
#include "kit/BmpFile.h"
#include "kit/FrameChannelReader.h"
#include "kit/FrameChannelWriter.h"
#include "kit/KitClasses.h"
#include "kit/KitDevices.h"
#include "kit/PellixRenderer.h"
#include "kit/Rgb24ToYuyv.h"
#include "tests/kit/FakeLoopback.h"
#include "tests/kit/ReadChannel.h"
#include "tests/kit/StressFrame.h"
#include "tests/support/ServerEnvironment.h"
#include "tests/support/filters/TestPushSource.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace kit;

constexpr LONG kWidth = 8;
constexpr LONG kHeight = 4;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 3;

// A running renderer whose input is connected to a test source of kWidth x kHeight that never
// streams: the test takes the samples from the renderer's allocator and delivers them itself,
// as the source's streaming thread would.
class Rig {
public:
    Rig()
    {
        HRESULT hr = S_OK;
        auto none = [](const std::string&, std::string&, std::string&) { return std::unique_ptr<LoopbackDevice>(); };
        m_renderer = new PellixRenderer(nullptr, &hr, KitTiming {}, none);
        m_renderer->NonDelegatingAddRef();
        m_renderer->SetOutputFormat(kWidth, kHeight, 25, 0, 1);
        testfilters::TestSourceOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.buffers = 1;
        m_source = testfilters::TestPushSource::Create(options);
        EXPECT_EQ(m_source->OutputPin()->Connect(m_renderer->GetPin(0), nullptr), S_OK);
        m_renderer->GetPin(0)->QueryInterface(IID_IMemInputPin, m_input.ReceiveVoid());
        m_input->GetAllocator(m_allocator.Receive());
        Start();
    }
    ~Rig()
    {
        m_renderer->Stop();
        m_source->OutputPin()->Disconnect();
        m_renderer->GetPin(0)->Disconnect();
        m_renderer->NonDelegatingRelease();
    }

    // Runs the renderer, committing the allocator as the source's pin does when it starts.
    void Start()
    {
        EXPECT_EQ(m_renderer->Run(0), S_OK);
        EXPECT_EQ(m_allocator->Commit(), S_OK);
    }

    ComPtr<IMediaSample> Take()
    {
        ComPtr<IMediaSample> sample;
        EXPECT_EQ(m_allocator->GetBuffer(sample.Receive(), nullptr, nullptr, 0), S_OK);
        return sample;
    }

    // Fills a sample with frame and delivers it; then scribbles on the sample, which readers see
    // only when the frame was published from the sample's memory itself. The frame readers got
    // before the scribble goes to `published`.
    bool DeliveredWithoutCopy(IMediaSample* sample, const std::vector<uint8_t>& frame, Picture* published = nullptr)
    {
        BYTE* bytes = nullptr;
        sample->GetPointer(&bytes);
        std::copy(frame.begin(), frame.end(), bytes);
        EXPECT_EQ(m_input->Receive(sample), S_OK);
        const Picture before = Read();
        if (published)
            *published = before;
        bytes[0] ^= 0xFF;
        const Picture after = Read();
        bytes[0] ^= 0xFF;
        return !before.pixels.empty() && after.pixels[0] != before.pixels[0];
    }

    // The renderer's current picture, through a snapshot file at path.
    Picture Snapshot(const std::filesystem::path& path)
    {
        Picture picture;
        EXPECT_EQ(m_renderer->SaveSnapshot(path.wstring().c_str()), S_OK);
        EXPECT_EQ(ReadBmp24(path, picture), S_OK);
        return picture;
    }

    PellixRenderer& Renderer() { return *m_renderer; }
    IMemInputPin& Input() { return *m_input.Get(); }
    CBasePin& Pin() { return *m_renderer->GetPin(0); }

    // What a reader of the channel gets now.
    static Picture Read() { return kittest::ReadChannel(kVirtualCameraName); }

    PellixRenderer* m_renderer = nullptr;
    ComPtr<testfilters::TestPushSource> m_source;
    ComPtr<IMemInputPin> m_input;
    ComPtr<IMemAllocator> m_allocator;
};

class ChannelAllocatorTest : public testsupport::ServerEnvironment {
protected:
    ChannelAllocatorTest()
        : ServerEnvironment({TW_GRAPH_SERVER, TW_KIT_SERVER})
    {
    }
};

// Every byte different, so a frame turned, shifted or scaled shows.
std::vector<uint8_t> Pattern(uint8_t seed)
{
    std::vector<uint8_t> frame(kFrameBytes);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(seed + i * 5);
    return frame;
}

TEST_F(ChannelAllocatorTest, FramesArePublishedFromTheSampleItselfAsTheCopyWouldPublishThem)
{
    Rig rig;
    for (uint8_t seed : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(int(seed));
        Picture published;
        EXPECT_TRUE(rig.DeliveredWithoutCopy(rig.Take().Get(), Pattern(seed), &published));
        EXPECT_EQ(published.pixels, Pattern(seed));
        EXPECT_EQ(rig.Snapshot(Root() / "zero-copy.bmp").pixels, Pattern(seed));
        // The copying path publishes the same bytes.
        rig.Renderer().RenderFrame(Pattern(seed).data(), kWidth, kHeight);
        EXPECT_EQ(Rig::Read().pixels, published.pixels);
    }
    // Idle pictures published while a sample is out (stopping, pausing) keep off its buffer.
    ComPtr<IMediaSample> sample = rig.Take();
    BYTE* bytes = nullptr;
    sample->GetPointer(&bytes);
    std::vector<uint8_t> frame = Pattern(6);
    std::copy(frame.begin(), frame.end(), bytes);
    for (int round = 0; round < 3; ++round) {
        rig.Renderer().Stop();
        rig.Start();
    }
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), bytes));
    EXPECT_TRUE(rig.DeliveredWithoutCopy(sample.Get(), frame));
}

TEST_F(ChannelAllocatorTest, ALoopbackNodeGetsEachFramePublishedFromTheSampleConverted)
{
    Rig rig;
    auto* fake = new kittest::FakeLoopback;
    LoopbackOutput node {std::unique_ptr<LoopbackDevice>(fake)};
    ASSERT_EQ(rig.Renderer().FeedLoopback(node), 0);
    for (uint8_t seed : {1, 2}) {
        SCOPED_TRACE(int(seed));
        EXPECT_TRUE(rig.DeliveredWithoutCopy(rig.Take().Get(), Pattern(seed)));
        ASSERT_EQ(rig.Renderer().FeedLoopback(node), 0);
        std::vector<uint8_t> expected(size_t(kWidth) * kHeight * 2);
        Rgb24ToYuyv(Pattern(seed).data(), kWidth, kHeight, expected.data(), kWidth, kHeight);
        ASSERT_FALSE(fake->Frames().empty());
        EXPECT_EQ(fake->Frames().back(), expected);
    }
}

TEST_F(ChannelAllocatorTest, SamplesCarryTheirOwnMemoryAtOnceWhenTheFrameCannotBePublishedAsItIs)
{
    struct Case {
        const char* name;
        std::function<void(Rig&, std::vector<std::shared_ptr<const LentFrame>>&)> arrange;
    };
    const Case cases[] = {
        {"output of another size", [](Rig& rig, auto&) { rig.Renderer().SetOutputFormat(kWidth * 2, kHeight, 25, 0, 1); }},
        {"mirrored", [](Rig& rig, auto&) { rig.Renderer().SetMirror(1); }},
        {"upside down", [](Rig& rig, auto&) { rig.Renderer().SetOptionB(1); }},
        {"every free buffer lent out by readers",
            [](Rig& rig, std::vector<std::shared_ptr<const LentFrame>>& loans) {
                // Three readers each hold one of three frames: the newest is published, the
                // other two are pinned.
                for (uint8_t seed : {20, 21, 22}) {
                    rig.Renderer().RenderFrame(Pattern(seed).data(), kWidth, kHeight);
                    auto reader = std::make_shared<FrameChannelReader>(DeviceChannelName(kVirtualCameraName));
                    loans.push_back(reader->LendNewest(0));
                    ASSERT_TRUE(loans.back());
                }
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        std::vector<std::shared_ptr<const LentFrame>> loans;
        c.arrange(rig, loans);
        EXPECT_FALSE(rig.DeliveredWithoutCopy(rig.Take().Get(), Pattern(7)));
        const Picture shown = rig.Snapshot(Root() / "fallback.bmp");
        // Composed as the copying path composes it.
        rig.Renderer().RenderFrame(Pattern(7).data(), kWidth, kHeight);
        EXPECT_EQ(rig.Snapshot(Root() / "copied.bmp").pixels, shown.pixels);
        loans.clear();
    }
}

TEST_F(ChannelAllocatorTest, TheChannelOfAnotherWriterIsNeverWrittenAndTheFrameIsKeptForTheSnapshot)
{
    FrameChannelWriter other(DeviceChannelName(kVirtualCameraName));
    ASSERT_EQ(other.Claim(), 0);
    uint8_t* theirs = other.Begin(kWidth, kHeight);
    std::fill_n(theirs, kFrameBytes, 0x42);
    other.Publish();
    Rig rig;
    Picture seen;
    EXPECT_FALSE(rig.DeliveredWithoutCopy(rig.Take().Get(), Pattern(3), &seen));
    EXPECT_EQ(seen.pixels, std::vector<uint8_t>(kFrameBytes, 0x42));
    EXPECT_EQ(rig.Snapshot(Root() / "snapshot.bmp").pixels, Pattern(3));
}

TEST_F(ChannelAllocatorTest, ASampleOutlivesTheSegmentItWasSetAsideInAndIsThenCopied)
{
    Rig rig;
    ComPtr<IMediaSample> sample = rig.Take();
    // A larger picture remakes the channel's segment; back at the old size, the buffer set aside
    // belongs to a segment no longer in use. The sample's memory stays mapped all the same.
    ASSERT_EQ(rig.Renderer().SetOutputFormat(800, 600, 25, 0, 1), S_OK);
    ASSERT_EQ(rig.Renderer().SetOutputFormat(kWidth, kHeight, 25, 0, 1), S_OK);
    Picture published;
    EXPECT_FALSE(rig.DeliveredWithoutCopy(sample.Get(), Pattern(4), &published));
    EXPECT_EQ(published.pixels, Pattern(4));
    sample.Reset();
    EXPECT_TRUE(rig.DeliveredWithoutCopy(rig.Take().Get(), Pattern(5))) << "the next sample is set aside anew";

    // The output size changing while a sample is out: the frame is scaled as any frame is.
    sample = rig.Take();
    ASSERT_EQ(rig.Renderer().SetOutputFormat(kWidth / 2, kHeight / 2, 25, 0, 1), S_OK);
    EXPECT_FALSE(rig.DeliveredWithoutCopy(sample.Get(), Pattern(6), &published));
    EXPECT_EQ(published.width, kWidth / 2);
}

TEST_F(ChannelAllocatorTest, SamplesReleasedUnreceivedGiveTheirBuffersBack)
{
    Rig rig;
    for (int round = 0; round < 200; ++round) {
        // Dropped upstream, refused while flushing, or out while the graph stops.
        ComPtr<IMediaSample> sample = rig.Take();
        switch (round % 3) {
        case 0:
            break;
        case 1:
            rig.Pin().BeginFlush();
            EXPECT_EQ(rig.Input().Receive(sample.Get()), S_FALSE);
            rig.Pin().EndFlush();
            break;
        case 2:
            rig.Renderer().Stop();
            EXPECT_EQ(rig.Input().Receive(sample.Get()), VFW_E_WRONG_STATE);
            sample.Reset();
            rig.Start();
            break;
        }
    }
    // Every buffer is still in turn: published frames from the allocator and idle pictures.
    for (uint8_t seed : {1, 2, 3, 4})
        EXPECT_TRUE(rig.DeliveredWithoutCopy(rig.Take().Get(), Pattern(seed))) << int(seed);
    rig.Renderer().Stop();
    rig.Start();
    EXPECT_TRUE(rig.DeliveredWithoutCopy(rig.Take().Get(), Pattern(8)));
}

// The streaming thread takes and delivers samples at full speed while readers copy and borrow
// frames, and the output size changes now and then: no reader sees a torn frame, nor a frame
// it borrowed change.
TEST_F(ChannelAllocatorTest, ReadersNeverSeeATornFrameWhileFramesAreWrittenIntoTheChannel)
{
    Rig rig;
    // The idle picture shown at a size change is a whole frame too.
    Picture idle;
    idle.Resize(kWidth, kHeight);
    kittest::FillStressFrame(idle.pixels.data(), kWidth, kHeight, 0);
    ASSERT_EQ(WriteBmp24(Root() / "idle.bmp", idle), S_OK);
    ASSERT_EQ(rig.Renderer().SetIdleImage((Root() / "idle.bmp").wstring().c_str()), S_OK);

    const ChannelName name = DeviceChannelName(kVirtualCameraName);
    std::atomic<bool> done {false};
    std::atomic<uint64_t> read {0}, torn {0}, lent {0}, lentTorn {0};
    std::thread reader([&] {
        FrameChannelReader channel(name);
        uint64_t last = 0;
        while (!done) {
            last = std::max(last, channel.ReadNewest(last, [&](const uint8_t* frame, uint32_t w, uint32_t h) {
                if (w != kWidth || h != kHeight)
                    return;
                ++read;
                torn += !kittest::StressFrameIntact(frame, w, h);
            }));
        }
    });
    std::thread lender([&] {
        auto channel = std::make_shared<FrameChannelReader>(name);
        uint64_t last = 0;
        while (!done) {
            std::shared_ptr<const LentFrame> frame = channel->LendNewest(last);
            if (!frame || frame->width != kWidth || frame->height != kHeight)
                continue;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            ++lent;
            lentTorn += !kittest::StressFrameIntact(frame->bytes, frame->width, frame->height);
            last = frame->sequence;
        }
    });
    std::thread resizer([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            rig.Renderer().SetOutputFormat(64, 48, 25, 0, 1);
            rig.Renderer().SetOutputFormat(kWidth, kHeight, 25, 0, 1);
        }
    });

    uint64_t number = 1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < end) {
        ComPtr<IMediaSample> sample = rig.Take();
        BYTE* bytes = nullptr;
        sample->GetPointer(&bytes);
        kittest::FillStressFrame(bytes, kWidth, kHeight, number++);
        EXPECT_EQ(rig.Input().Receive(sample.Get()), S_OK);
    }
    done = true;
    reader.join();
    lender.join();
    resizer.join();
    EXPECT_GT(read.load(), 10u);
    EXPECT_EQ(torn.load(), 0u);
    EXPECT_GT(lent.load(), 10u);
    EXPECT_EQ(lentTorn.load(), 0u);
}

} // namespace
