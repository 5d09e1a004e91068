// The kit as the application and other programs meet it: registered beside the platform
// servers, fed by camera -> converter -> keying filter -> renderer, and read back through the
// system device enumerator by a second process.
#include "app/CDeviceEnumerator.h"
#include "filter/IIPEffect.h"
#include "kit/BmpFile.h"
#include "kit/FrameChannelWriter.h"
#include "kit/KitDevices.h"
#include "kit/KitClasses.h"
#include "kit/PellixControl.h"
#include "platform/capture/CaptureClasses.h"
#include "platform/capture/TestCameraRegistration.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/Graph.h"
#include "platform/kernel/Kernel.h"
#include "tests/kit/KitProcesses.h"
#include "tests/support/ServerEnvironment.h"
#include "tests/support/filters/RecordingSink.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <optional>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace {

using namespace kittest;

class KitGraphTest : public testsupport::ServerEnvironment {
protected:
    KitGraphTest()
        : ServerEnvironment({TW_GRAPH_SERVER, TW_DEVENUM_SERVER, TW_CONVERTER_SERVER, TW_CAPTURE_SERVER,
            TW_KEYING_FILTER_SERVER, TW_KIT_SERVER})
    {
    }

    void SetUp() override
    {
        ServerEnvironment::SetUp();
        const std::filesystem::path description = Root() / "camera.txt";
        std::ofstream(description) << "name Green Camera\nformat YUY2 64 48 30\n";
        std::string error;
        ASSERT_EQ(platform::InstallTestCamera(description, error), S_OK) << error;
        ASSERT_EQ(CoCreateInstance(CLSID_PellixRenderer, m_renderer), S_OK);
        m_control = m_renderer.As<IPellixControl>();
        ASSERT_TRUE(m_control);
    }
    void TearDown() override
    {
        if (m_graph)
            m_graph.As<IMediaControl>()->Stop();
        m_graph.Reset();
        m_control.Reset();
        m_renderer.Reset();
        ServerEnvironment::TearDown();
        SysFreeString(m_background);
    }

    ComPtr<IBaseFilter> BindDevice(const std::wstring& name)
    {
        CDeviceEnumerator devices;
        devices.Enumerate();
        for (auto* list : {&devices.m_webcams, &devices.m_virtualCameras})
            for (const auto& device : *list)
                if (device->m_name == name) {
                    ComPtr<IBaseFilter> filter;
                    device->m_pMoniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.ReceiveVoid());
                    return filter;
                }
        return {};
    }

    // Test camera -> keying filter -> renderer, running.
    void RunKeyingGraph()
    {
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, m_graph), S_OK);
        ComPtr<IBaseFilter> camera = BindDevice(L"Green Camera");
        ComPtr<IBaseFilter> keying;
        ASSERT_TRUE(camera);
        ASSERT_EQ(CoCreateInstance(CLSID_KeyingFilter, keying), S_OK);
        // The person is keyed over the default background picture; the filter keeps reading
        // the strings, which live as long as the test.
        if (!m_background)
            m_background = SysAllocString(TW_DEFAULT_BACKGROUND);
        ASSERT_EQ(keying.As<IIPEffect>()->SetBackground(m_background, m_background, 0, 0, 100, 100, 100), S_OK);
        ASSERT_EQ(m_graph->AddFilter(camera.Get(), L"Source Filter"), S_OK);
        ASSERT_EQ(m_graph->AddFilter(m_renderer.Get(), L"Pellix Renderer Filter"), S_OK);
        ASSERT_EQ(m_graph->AddFilter(keying.Get(), L"Transform Filter"), S_OK);
        ComPtr<IPin> capture, keyingIn, keyingOut, rendererIn;
        ASSERT_EQ(camera->FindPin(L"Capture", capture.Receive()), S_OK);
        ASSERT_EQ(keying->FindPin(L"XForm In", keyingIn.Receive()), S_OK);
        ASSERT_EQ(keying->FindPin(L"XForm Out", keyingOut.Receive()), S_OK);
        ASSERT_EQ(m_renderer->FindPin(L"Input", rendererIn.Receive()), S_OK);
        ASSERT_EQ(m_graph->Connect(capture.Get(), keyingIn.Get()), S_OK);
        ASSERT_EQ(m_graph->Connect(keyingOut.Get(), rendererIn.Get()), S_OK);
        ASSERT_TRUE(SUCCEEDED(m_graph.As<IMediaControl>()->Run()));
    }

    // The picture the kit shows now, as its snapshot.
    kit::Picture Snapshot()
    {
        const std::filesystem::path path = Root() / "snapshot.bmp";
        kit::Picture picture;
        EXPECT_EQ(m_control->SaveSnapshot(path.wstring().c_str()), S_OK);
        EXPECT_EQ(kit::ReadBmp24(path, picture), S_OK);
        return picture;
    }

    // Waits until the kit shows something other than picture (true), for up to ten seconds.
    bool WaitForChangeFrom(const kit::Picture& picture)
    {
        for (int i = 0; i < 500; ++i) {
            if (Snapshot().pixels != picture.pixels)
                return true;
            Sleep(20);
        }
        return false;
    }

    // A frame as the probe in another process received it.
    kit::Picture ReadInOtherProcess()
    {
        const std::filesystem::path file = Root() / "probe.raw";
        Probe probe = StartProbe({"graph", "5", file.string()});
        std::string printed;
        EXPECT_EQ(FinishProbe(probe, printed), 0) << printed;
        std::ifstream in(file, std::ios::binary);
        kit::Picture picture;
        int width = 0, height = 0;
        in >> width >> height;
        in.get();
        picture.Resize(width, height);
        in.read(reinterpret_cast<char*>(picture.pixels.data()), static_cast<std::streamsize>(picture.pixels.size()));
        EXPECT_TRUE(in) << "a whole frame";
        return picture;
    }

    ComPtr<IBaseFilter> m_renderer;
    ComPtr<IPellixControl> m_control;
    ComPtr<IGraphBuilder> m_graph;
    BSTR m_background = nullptr;
};

TEST_F(KitGraphTest, DeviceEnumeratorListsVirtualCameraAmongTheKitsDevicesOnly)
{
    CDeviceEnumerator devices;
    devices.Enumerate();
    ASSERT_EQ(devices.m_virtualCameras.size(), 1u);
    EXPECT_EQ(devices.m_virtualCameras[0]->m_name, L"Virtual Camera");
    for (const auto& webcam : devices.m_webcams)
        EXPECT_NE(webcam->m_name, L"Virtual Camera");
}

TEST_F(KitGraphTest, SecondProcessReceivesTheKeyedFramesAtTheOutputSizeMirroredWhenAsked)
{
    ASSERT_EQ(m_control->SetOutputFormat(80, 40, 25, 0, 1), S_OK);
    const kit::Picture idle = Snapshot();
    RunKeyingGraph();
    // The first frame waits for the background picture to be prepared.
    ASSERT_TRUE(WaitForChangeFrom(idle));
    const kit::Picture seen = ReadInOtherProcess();
    ASSERT_EQ(seen.width, 80);
    ASSERT_EQ(seen.height, 40);
    const kit::Picture shown = Snapshot();
    EXPECT_EQ(seen.pixels, shown.pixels) << "the other process sees what the kit shows";
    // 64 x 48 fitted into 80 x 40: 53 columns of picture, black bars of 13 and 14 beside.
    const auto pixel = [&](const kit::Picture& p, int x, int y) {
        const uint8_t* at = &p.pixels[(static_cast<size_t>(y) * p.width + x) * 3];
        return at[0] | at[1] << 8 | at[2] << 16;
    };
    EXPECT_EQ(pixel(seen, 0, 20), 0);
    EXPECT_EQ(pixel(seen, 79, 20), 0);
    // Keyed: the green screen has given way to the background picture.
    int green = 0;
    for (size_t i = 0; i < seen.pixels.size(); i += 3)
        green += seen.pixels[i + 1] > seen.pixels[i] + 60 && seen.pixels[i + 1] > seen.pixels[i + 2] + 60;
    EXPECT_LT(green, 80 * 40 / 20);

    ASSERT_EQ(m_control->SetMirror(1), S_OK);
    Sleep(200); // a few frames pass through
    const kit::Picture mirrored = ReadInOtherProcess();
    ASSERT_EQ(mirrored.width, 80);
    int differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 14; x < 66; ++x)
            differing += pixel(mirrored, x, y) != pixel(seen, 79 - x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(KitGraphTest, TheSameRendererJoinsOneGraphAfterAnother)
{
    ASSERT_EQ(m_control->SetOutputFormat(64, 48, 25, 0, 1), S_OK);
    const kit::Picture idle = Snapshot();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        RunKeyingGraph();
        ASSERT_TRUE(WaitForChangeFrom(idle)) << "frames arrive";
        const kit::Picture keyed = Snapshot();
        // Torn down as the application does: stopped, the renderer taken out, the graph let go.
        ASSERT_EQ(m_graph.As<IMediaControl>()->Stop(), S_OK);
        EXPECT_EQ(Snapshot().pixels, idle.pixels) << "a stopped graph shows the idle picture";
        ASSERT_EQ(m_graph->RemoveFilter(m_renderer.Get()), S_OK);
        m_graph.Reset();
        EXPECT_NE(keyed.pixels, idle.pixels);
    }
}

TEST_F(KitGraphTest, ApplicationCountFollowsOtherProgramsAndTheEventFiresWhenOneLeavesOrIsKilled)
{
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_EQ(m_control->SetNotifyEvent(reinterpret_cast<intptr_t>(event)), S_OK);
    int count = -1;

    // The application's own preview reads the device but is not another program.
    ComPtr<IGraphBuilder> preview;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, preview), S_OK);
    ComPtr<IBaseFilter> camera = BindDevice(L"Virtual Camera");
    ASSERT_TRUE(camera);
    auto sink = testfilters::RecordingSink::Create();
    ComPtr<IPin> capture;
    ASSERT_EQ(preview->AddFilter(camera.Get(), L"Virtual Camera"), S_OK);
    ASSERT_EQ(preview->AddFilter(sink.Get(), L"Sink"), S_OK);
    ASSERT_EQ(camera->FindPin(L"Capture", capture.Receive()), S_OK);
    ASSERT_EQ(preview->ConnectDirect(capture.Get(), sink->InputPin(), nullptr), S_OK);
    ASSERT_TRUE(SUCCEEDED(preview.As<IMediaControl>()->Run()));
    ASSERT_TRUE(sink->WaitForSamples(2));
    ASSERT_EQ(m_control->GetApplicationCount(&count), S_OK);
    EXPECT_EQ(count, 0);

    // One that leaves by itself.
    Probe leaving = StartProbe({"hold", "600"});
    std::string line;
    ASSERT_TRUE(ReadLine(leaving, line));
    EXPECT_EQ(WaitForSingleObject(event, 2000), WAIT_OBJECT_0);
    ASSERT_EQ(m_control->GetApplicationCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    std::string printed;
    EXPECT_EQ(FinishProbe(leaving, printed), 0);
    EXPECT_EQ(WaitForSingleObject(event, 2000), WAIT_OBJECT_0) << "a reader that leaves is noticed";
    ASSERT_EQ(m_control->GetApplicationCount(&count), S_OK);
    EXPECT_EQ(count, 0);

    // One that is killed.
    Probe probe = StartProbe({"hold"});
    ASSERT_TRUE(ReadLine(probe, line));
    ASSERT_EQ(line, "streaming");
    EXPECT_EQ(WaitForSingleObject(event, 2000), WAIT_OBJECT_0);
    ASSERT_EQ(m_control->GetApplicationCount(&count), S_OK);
    EXPECT_EQ(count, 1);

    kill(probe.pid, SIGKILL);
    FinishProbe(probe, printed);
    EXPECT_EQ(WaitForSingleObject(event, 2000), WAIT_OBJECT_0) << "a killed reader is noticed";
    ASSERT_EQ(m_control->GetApplicationCount(&count), S_OK);
    EXPECT_EQ(count, 0);

    // The kit holds the event by its own reference: closing the handle leaves it safe.
    ASSERT_TRUE(CloseHandle(event));
    Probe second = StartProbe({"hold"});
    ASSERT_TRUE(ReadLine(second, line));
    Sleep(400);
    kill(second.pid, SIGKILL);
    FinishProbe(second, printed);
    EXPECT_EQ(m_control->SetNotifyEvent(0), S_OK);
    EXPECT_EQ(m_control->SetNotifyEvent(reinterpret_cast<intptr_t>(event)), E_HANDLE);
    preview.As<IMediaControl>()->Stop();
}

// Without a newer frame the source delivers the picture it delivered last, also once the
// channel's writer has gone.
// A picture of the channel's own size: "Virtual Camera" hands it on without copying.
class VirtualCameraTest : public KitGraphTest {
protected:
    static constexpr uint32_t kWidth = 7, kHeight = 3; // rows of 21 bytes: odd, unpadded

    // The test's own writer takes the channel and publishes one picture.
    void SetUp() override
    {
        KitGraphTest::SetUp();
        m_control.Reset();
        m_renderer.Reset();
        m_writer.emplace(kit::DeviceChannelName(kVirtualCameraName));
        ASSERT_EQ(m_writer->Claim(), 0);
        m_writer->Offer(kWidth, kHeight, 100);
        m_picture.resize(kit::FrameBytes(kWidth, kHeight));
        for (size_t i = 0; i < m_picture.size(); ++i)
            m_picture[i] = static_cast<BYTE>(i * 7 + 1);
        uint8_t* frame = m_writer->Begin(kWidth, kHeight);
        ASSERT_NE(frame, nullptr);
        std::memcpy(frame, m_picture.data(), m_picture.size());
        ASSERT_NE(m_writer->Publish(), 0u);
    }
    // "Virtual Camera" -> sink, running.
    void Run(const ComPtr<testfilters::RecordingSink>& sink)
    {
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, m_graph), S_OK);
        ComPtr<IBaseFilter> camera = BindDevice(L"Virtual Camera");
        ASSERT_TRUE(camera);
        ComPtr<IPin> capture;
        ASSERT_EQ(m_graph->AddFilter(camera.Get(), L"Virtual Camera"), S_OK);
        ASSERT_EQ(m_graph->AddFilter(sink.Get(), L"Sink"), S_OK);
        ASSERT_EQ(camera->FindPin(L"Capture", capture.Receive()), S_OK);
        ASSERT_EQ(m_graph->ConnectDirect(capture.Get(), sink->InputPin(), nullptr), S_OK);
        ASSERT_TRUE(SUCCEEDED(m_graph.As<IMediaControl>()->Run()));
    }

    // A frame whose every byte is mark.
    uint64_t Publish(BYTE mark)
    {
        uint8_t* frame = m_writer->Begin(kWidth, kHeight);
        if (!frame)
            return 0;
        std::memset(frame, mark, kit::FrameBytes(kWidth, kHeight));
        return m_writer->Publish();
    }

    std::optional<kit::FrameChannelWriter> m_writer;
    std::vector<BYTE> m_picture;
};

// Frames published at uneven times each reach the sink once and promptly, never sooner than the
// rate allows; pictures repeat only once frames stop.
TEST_F(VirtualCameraTest, DeliversEachFrameOnceAsSoonAsItIsPublishedWithinTheRate)
{
    using namespace std::chrono;
    m_writer->Offer(kWidth, kHeight, 10);
    auto sink = testfilters::RecordingSink::Create();
    Run(sink);
    ASSERT_TRUE(sink->WaitForSamples(1));
    // Longer than a frame time, so the rate drops none; well under two, so none is repeated.
    const int gaps[] = {110, 150, 125, 140, 105, 160, 120, 135};
    std::vector<steady_clock::time_point> published;
    for (size_t i = 0; i < std::size(gaps); ++i) {
        std::this_thread::sleep_for(milliseconds(gaps[i]));
        ASSERT_NE(Publish(static_cast<BYTE>(0xA0 + i)), 0u);
        published.push_back(steady_clock::now());
    }
    // A burst far above the rate, then nothing: the last is repeated at the rate.
    std::this_thread::sleep_for(milliseconds(110));
    for (int i = 0; i < 20; ++i) {
        ASSERT_NE(Publish(0xF0), 0u);
        std::this_thread::sleep_for(milliseconds(2));
    }
    const size_t burstEnd = sink->SampleCount();
    ASSERT_TRUE(sink->WaitForSamples(burstEnd + 4));
    m_graph.As<IMediaControl>()->Stop();
    const auto samples = sink->Samples();

    size_t next = 0;
    for (const auto& sample : samples) {
        const BYTE mark = sample.bytes.at(0);
        if (mark < 0xA0 || mark >= 0xA0 + std::size(gaps))
            continue;
        const size_t index = mark - 0xA0;
        ASSERT_EQ(index, next) << "each frame once, in order";
        EXPECT_LT(sample.received - published[index], milliseconds(50)) << "frame " << index;
        ++next;
    }
    EXPECT_EQ(next, std::size(gaps));
    EXPECT_EQ(samples.back().bytes, std::vector<BYTE>(m_picture.size(), 0xF0));
    // Stamped when delivered: k pictures apart take at least k frame times less a quarter.
    for (size_t a = 0; a < samples.size(); ++a)
        for (size_t b = a + 1; b < samples.size(); ++b)
            ASSERT_GE(samples[b].start - samples[a].start,
                static_cast<REFERENCE_TIME>(b - a) * 1000000 - 250000 - 1)
                << "pictures " << a << " and " << b;
}

// Stopping ends the source's wait for a frame at once, however slow the rate.
TEST_F(VirtualCameraTest, StopEndsTheWaitForAFrameAtOnce)
{
    using namespace std::chrono;
    m_writer->Offer(kWidth, kHeight, 1);
    auto sink = testfilters::RecordingSink::Create();
    Run(sink);
    ASSERT_TRUE(sink->WaitForSamples(1));
    // Past the rate's wait, into the wait for a newer frame, which lasts two seconds.
    std::this_thread::sleep_for(milliseconds(1200));
    const auto before = steady_clock::now();
    m_graph.As<IMediaControl>()->Stop();
    EXPECT_LT(steady_clock::now() - before, milliseconds(500));
    EXPECT_EQ(sink->SampleCount(), 1u);
}

TEST_F(VirtualCameraTest, RepeatsTheLastPictureWhenNoneIsNewerAndAfterItsWriterLeft)
{
    auto sink = testfilters::RecordingSink::Create();
    Run(sink);
    ASSERT_TRUE(sink->WaitForSamples(3));
    m_writer.reset(); // the writer leaves
    const size_t before = sink->Samples().size();
    ASSERT_TRUE(sink->WaitForSamples(before + 3));
    m_graph.As<IMediaControl>()->Stop();
    for (const auto& sample : sink->Samples())
        ASSERT_EQ(sample.bytes, m_picture);
}

TEST_F(VirtualCameraTest, WhileASampleIsKeptDownstreamTheNextIsCopiedAndSamplesFlowAgainOnceItIsReleased)
{
    testfilters::RecordingSinkOptions options;
    options.holdSamples = true;
    auto sink = testfilters::RecordingSink::Create(options);
    Run(sink);
    // Both of the allocator's samples are kept: the first carries the channel's frame, the
    // second a copy, since a reader lends one frame at a time.
    ASSERT_TRUE(sink->WaitForSamples(2));
    // Meanwhile the writer goes on in the buffers the loan leaves it.
    for (int i = 0; i < 5; ++i) {
        uint8_t* frame = m_writer->Begin(kWidth, kHeight);
        ASSERT_NE(frame, nullptr);
        std::memset(frame, 0xEE, kit::FrameBytes(kWidth, kHeight));
        ASSERT_NE(m_writer->Publish(), 0u);
    }
    // Released here, on the test's thread: the samples flow again.
    sink->ReleaseHeldSamples();
    ASSERT_TRUE(sink->WaitForSamples(4));
    m_graph.As<IMediaControl>()->Stop();
    const auto samples = sink->Samples();
    EXPECT_EQ(samples[0].bytes, m_picture);
    EXPECT_EQ(samples[1].bytes, m_picture);
    EXPECT_EQ(samples.back().bytes, std::vector<BYTE>(m_picture.size(), 0xEE));
}
} // namespace
