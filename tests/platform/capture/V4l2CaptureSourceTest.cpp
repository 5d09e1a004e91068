// The webcam source filter over the fake device: formats as media types and stream caps,
// controls as camera properties, streaming, a busy device and a device that vanishes.
#include "platform/capture/V4l2CaptureSource.h"

#include "kit/PellixControl.h"
#include "platform/com/ComApi.h"
#include "tests/platform/capture/EventRecordingGraph.h"
#include "tests/platform/capture/FakeV4l2Device.h"
#include "tests/support/ServerEnvironment.h"
#include "tests/support/filters/GraphConformance.h"
#include "tests/support/filters/RecordingSink.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

using namespace platform;
using namespace platform::testing;
using testfilters::RecordingSink;
using testfilters::RecordingSinkOptions;

// The same HRESULT that the test camera's in-use case returns; here an EBUSY from the device is
// expected to surface as it.
constexpr HRESULT kBusy = HRESULT_FROM_WIN32(170);

FakeFormat MakeFormat(uint32_t pixelFormat, std::vector<FakeFrameSize> sizes)
{
    return {pixelFormat, std::move(sizes)};
}

// A webcam with two YUYV sizes (one at two rates), one MJPG size, and a few controls.
std::unique_ptr<FakeV4l2Device> MakeWebcam()
{
    auto device = std::make_unique<FakeV4l2Device>();
    device->formats = {
        MakeFormat(V4L2_PIX_FMT_YUYV, {Discrete(4, 2, {{1, 30}, {1, 15}}), Discrete(8, 4, {{1, 30}})}),
        MakeFormat(V4L2_PIX_FMT_MJPEG, {Discrete(1280, 720, {{1, 30}})}),
    };
    // Controls are keyed by their query id, which is how the filter looks them up. The auto white
    // balance boolean is what gives white balance an auto mode below.
    for (FakeControl control : {
             IntegerControl(V4L2_CID_BRIGHTNESS, -64, 64, 1, 0),
             BooleanControl(V4L2_CID_AUTO_WHITE_BALANCE, true),
             IntegerControl(V4L2_CID_WHITE_BALANCE_TEMPERATURE, 2800, 6500, 10, 4600),
             IntegerControl(V4L2_CID_ZOOM_ABSOLUTE, 100, 500, 1, 100),
         })
        device->controls[control.query.id] = control;
    return device;
}

struct Webcam {
    // device is read before the unique_ptr is moved into Attach, so it does not own the fake and
    // stays usable only while the filter lives.
    FakeV4l2Device* device;
    ComPtr<IBaseFilter> filter;
    V4l2CaptureSource* source;
};

Webcam MakeFilter(std::unique_ptr<FakeV4l2Device> device = MakeWebcam())
{
    HRESULT hr = S_OK;
    // Built with no outer unknown; the filter reference taken next keeps source alive for the
    // test.
    CUnknown* created = V4l2CaptureSource::CreateInstance(nullptr, &hr);
    Webcam webcam {device.get(), {}, static_cast<V4l2CaptureSource*>(created)};
    created->NonDelegatingQueryInterface(IID_IBaseFilter, webcam.filter.ReceiveVoid());
    EXPECT_EQ(webcam.source->Attach(std::move(device)), S_OK);
    return webcam;
}

std::vector<CMediaType> OfferedTypes(IPin* pin)
{
    std::vector<CMediaType> types;
    ComPtr<IEnumMediaTypes> enumerator;
    EXPECT_EQ(pin->EnumMediaTypes(enumerator.Receive()), S_OK);
    AM_MEDIA_TYPE* type = nullptr;
    // Each type is copied into a CMediaType and then freed, until Next stops returning S_OK at the
    // end.
    while (enumerator->Next(1, &type, nullptr) == S_OK) {
        types.emplace_back(*type);
        DeleteMediaType(type);
    }
    return types;
}

TEST(V4l2CaptureSource, OffersEveryFormatSizeAndRateInTheDeviceOrder)
{
    Webcam webcam = MakeFilter();
    IPin* pin = webcam.source->GetPin(0);
    struct Expected {
        GUID subtype;
        LONG width, height;
        REFERENCE_TIME interval;
        DWORD bitRate;
    };
    const Expected expected[] = {
        {MEDIASUBTYPE_YUY2, 4, 2, 333333, 4 * 2 * 16 * 30},
        {MEDIASUBTYPE_YUY2, 4, 2, 666666, 4 * 2 * 16 * 15},
        {MEDIASUBTYPE_YUY2, 8, 4, 333333, 8 * 4 * 16 * 30},
        {MEDIASUBTYPE_MJPG, 1280, 720, 333333, 1280 * 720 * 24 * 30},
    };
    const std::vector<CMediaType> types = OfferedTypes(pin);
    ASSERT_EQ(types.size(), std::size(expected));
    auto config = ComPtr<IPin>::AddRef(pin).As<IAMStreamConfig>();
    ASSERT_TRUE(config);
    int count = 0, size = 0;
    ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(size, 128);
    for (size_t i = 0; i < types.size(); ++i) {
        SCOPED_TRACE(i);
        const VIDEOINFOHEADER* info = VideoInfoOf(types[i]);
        ASSERT_TRUE(info);
        EXPECT_TRUE(types[i].majortype == MEDIATYPE_Video);
        EXPECT_TRUE(types[i].subtype == expected[i].subtype);
        EXPECT_EQ(info->bmiHeader.biWidth, expected[i].width);
        EXPECT_EQ(info->bmiHeader.biHeight, expected[i].height);
        EXPECT_EQ(info->AvgTimePerFrame, expected[i].interval);
        EXPECT_EQ(info->dwBitRate, expected[i].bitRate);

        AM_MEDIA_TYPE* capsType = nullptr;
        VIDEO_STREAM_CONFIG_CAPS caps {};
        ASSERT_EQ(
            config->GetStreamCaps(static_cast<int>(i), &capsType, reinterpret_cast<BYTE*>(&caps)), S_OK);
        // The stream caps at each index describe the same media type as the enumerator at that
        // index, so both lists share one order.
        EXPECT_TRUE(MediaTypesEqual(*capsType, types[i]));
        DeleteMediaType(capsType);
        EXPECT_TRUE(caps.guid == FORMAT_VideoInfo);
        EXPECT_EQ(caps.MaxOutputSize.cx, expected[i].width);
        EXPECT_EQ(caps.MinFrameInterval, expected[i].interval);
        EXPECT_EQ(caps.MaxBitsPerSecond, static_cast<LONG>(expected[i].bitRate));
    }
    AM_MEDIA_TYPE* past = nullptr;
    VIDEO_STREAM_CONFIG_CAPS caps {};
    // One past the last capability gives S_FALSE, not an error.
    EXPECT_EQ(config->GetStreamCaps(4, &past, reinterpret_cast<BYTE*>(&caps)), S_FALSE);
}

TEST(V4l2CaptureSource, OffersEachSizesFastestTypeFirst)
{
    // As USB 2 webcams list them: YUYV first, and at the large size only slowly.
    auto device = std::make_unique<FakeV4l2Device>();
    device->formats = {
        MakeFormat(V4L2_PIX_FMT_YUYV, {Discrete(640, 480, {{1, 30}}), Discrete(1280, 720, {{1, 10}})}),
        MakeFormat(V4L2_PIX_FMT_MJPEG, {Discrete(640, 480, {{1, 30}}), Discrete(1280, 720, {{1, 30}})}),
    };
    Webcam webcam = MakeFilter(std::move(device));
    std::vector<std::pair<GUID, LONG>> offered;
    for (const CMediaType& type : OfferedTypes(webcam.source->GetPin(0)))
        offered.emplace_back(type.subtype, VideoInfoOf(type)->bmiHeader.biWidth);
    // At 640, both types run at 30 fps and YUY2 keeps its device order; at 1280, MJPG's 30 fps
    // beats YUY2's 10. These fastest-per-size entries lead, and the slower remaining ones follow.
    EXPECT_EQ(offered,
        (std::vector<std::pair<GUID, LONG>> {{MEDIASUBTYPE_YUY2, 640}, {MEDIASUBTYPE_MJPG, 1280},
            {MEDIASUBTYPE_MJPG, 640}, {MEDIASUBTYPE_YUY2, 1280}}));
}

TEST(V4l2CaptureSource, SetFormatNarrowsTheOfferToTheChosenType)
{
    Webcam webcam = MakeFilter();
    IPin* pin = webcam.source->GetPin(0);
    auto config = ComPtr<IPin>::AddRef(pin).As<IAMStreamConfig>();
    std::vector<CMediaType> types = OfferedTypes(pin);
    // types[2] is YUY2 at 8 x 4, the only type offered at that size.
    ASSERT_EQ(config->SetFormat(&types[2]), S_OK);
    const std::vector<CMediaType> narrowed = OfferedTypes(pin);
    ASSERT_EQ(narrowed.size(), 1u);
    EXPECT_TRUE(narrowed[0] == types[2]);
    AM_MEDIA_TYPE* current = nullptr;
    ASSERT_EQ(config->GetFormat(&current), S_OK);
    EXPECT_TRUE(MediaTypesEqual(*current, types[2]));
    DeleteMediaType(current);

    // Width 640 is not a size the device lists, so SetFormat refuses the edited type.
    auto* unknownSize = reinterpret_cast<VIDEOINFOHEADER*>(types[0].Format());
    unknownSize->bmiHeader.biWidth = 640;
    EXPECT_EQ(config->SetFormat(&types[0]), VFW_E_INVALIDMEDIATYPE);
    // A null format lifts the narrowing, and all four types are offered again.
    ASSERT_EQ(config->SetFormat(nullptr), S_OK);
    EXPECT_EQ(OfferedTypes(pin).size(), 4u);
}

TEST(V4l2CaptureSource, CameraPropertiesMapToTheDeviceControls)
{
    Webcam webcam = MakeFilter();
    auto camera = webcam.filter.As<IAMCameraControl>();
    auto procAmp = webcam.filter.As<IAMVideoProcAmp>();
    ASSERT_TRUE(camera && procAmp);
    LONG minimum = 0, maximum = 0, step = 0, defaultValue = 0, flags = 0;
    ASSERT_EQ(
        procAmp->GetRange(VideoProcAmp_WhiteBalance, &minimum, &maximum, &step, &defaultValue, &flags), S_OK);
    EXPECT_EQ(minimum, 2800);
    EXPECT_EQ(maximum, 6500);
    EXPECT_EQ(step, 10);
    EXPECT_EQ(defaultValue, 4600);
    // White balance has both modes because the device also has the auto white balance boolean.
    // Zoom has no auto control and so is manual only.
    EXPECT_EQ(flags, VideoProcAmp_Flags_Auto | VideoProcAmp_Flags_Manual);
    ASSERT_EQ(camera->GetRange(CameraControl_Zoom, &minimum, &maximum, &step, &defaultValue, &flags), S_OK);
    EXPECT_EQ(minimum, 100);
    EXPECT_EQ(flags, CameraControl_Flags_Manual);
    // Absent on the device, or no camera property at all.
    EXPECT_EQ(procAmp->GetRange(VideoProcAmp_Gain, &minimum, &maximum, &step, &defaultValue, &flags),
        E_PROP_ID_UNSUPPORTED);
    EXPECT_EQ(camera->GetRange(CameraControl_Pan, &minimum, &maximum, &step, &defaultValue, &flags),
        E_PROP_ID_UNSUPPORTED);

    // A manual white balance switches the automatic one off before the value is written.
    ASSERT_EQ(procAmp->Set(VideoProcAmp_WhiteBalance, 4020, VideoProcAmp_Flags_Manual), S_OK);
    const std::vector<std::pair<uint32_t, int32_t>> writes {
        {V4L2_CID_AUTO_WHITE_BALANCE, 0}, {V4L2_CID_WHITE_BALANCE_TEMPERATURE, 4020}};
    // The fake device records writes in order: auto white balance set to 0 first, then the
    // temperature.
    EXPECT_EQ(webcam.device->Writes(), writes);
    LONG value = 0;
    ASSERT_EQ(procAmp->Get(VideoProcAmp_WhiteBalance, &value, &flags), S_OK);
    EXPECT_EQ(value, 4020);
    EXPECT_EQ(flags, VideoProcAmp_Flags_Manual);
    ASSERT_EQ(procAmp->Set(VideoProcAmp_Brightness, -32, VideoProcAmp_Flags_Manual), S_OK);
    EXPECT_EQ(webcam.device->Value(V4L2_CID_BRIGHTNESS), -32);

    // Values outside the range and modes the device lacks are refused untouched.
    EXPECT_EQ(procAmp->Set(VideoProcAmp_Brightness, 65, VideoProcAmp_Flags_Manual), E_INVALIDARG);
    // Brightness has no auto control on the device, so an auto set is a mode it lacks.
    EXPECT_EQ(procAmp->Set(VideoProcAmp_Brightness, 0, VideoProcAmp_Flags_Auto), E_INVALIDARG);
    // Neither refused set reached the device; brightness still holds the -32 written above.
    EXPECT_EQ(webcam.device->Value(V4L2_CID_BRIGHTNESS), -32);
}

TEST(V4l2CaptureSource, AnswersNoPropertySetOfTheKit)
{
    Webcam webcam = MakeFilter();
    auto properties = webcam.filter.As<IKsPropertySet>();
    ASSERT_TRUE(properties);
    // Seeded with 99 so the check sees that the call clears support to 0 rather than leaving it
    // unset.
    DWORD support = 99;
    EXPECT_EQ(properties->QuerySupported(PROPSETID_PellixCamera, 0, &support), E_PROP_SET_UNSUPPORTED);
    EXPECT_EQ(support, 0u);
}

// The filter connected to a recording sink in a stand-in graph.
class WebcamStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RecordingSinkOptions options;
        // Accepting only YUY2 makes the connection take the format chosen by SetFormat in Connect.
        options.accepts = [](const CMediaType& type) { return type.subtype == MEDIASUBTYPE_YUY2; };
        m_sink = RecordingSink::Create(std::move(options));
    }
    void Connect(Webcam& webcam)
    {
        ASSERT_EQ(m_graph.AddFilter(webcam.filter.Get(), L"Source Filter"), S_OK);
        ASSERT_EQ(m_graph.AddFilter(m_sink.Get(), L"Sink"), S_OK);
        auto config = ComPtr<IPin>::AddRef(webcam.source->GetPin(0)).As<IAMStreamConfig>();
        std::vector<CMediaType> types = OfferedTypes(webcam.source->GetPin(0));
        ASSERT_EQ(config->SetFormat(&types[2]), S_OK); // YUY2 8 x 4
        ASSERT_EQ(webcam.source->GetPin(0)->Connect(m_sink->InputPin(), nullptr), S_OK);
    }
    HRESULT Run()
    {
        m_sink->Run(0);
        return m_webcam.filter->Run(0);
    }
    void TearDown() override
    {
        // m_webcam starts with a null filter, so tests that never assigned one skip the teardown.
        if (!m_webcam.filter)
            return;
        m_webcam.filter->Stop();
        m_sink->Stop();
        m_webcam.source->GetPin(0)->Disconnect();
        m_sink->InputPin()->Disconnect();
        m_graph.RemoveFilter(m_webcam.filter.Get());
        m_graph.RemoveFilter(m_sink.Get());
    }

    EventRecordingGraph m_graph;
    ComPtr<RecordingSink> m_sink;
    // Tests assign the filter here so TearDown can stop and disconnect it.
    Webcam m_webcam {};
};

// A clock that is there: frames are stamped only when the filter has one.
struct StillClock final : IReferenceClock {
    // Any interface query returns the same object, and the reference counts are constant. It is a
    // stack object that is never deleted, so it must be detached before it goes out of scope.
    HRESULT QueryInterface(REFIID, void** ppv) override { return *ppv = this, S_OK; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTime(REFERENCE_TIME* time) override { return *time = 0, S_OK; }
};

// Fills the next buffer once the stream has queued one again.
void Push(FakeV4l2Device& device, const std::vector<uint8_t>& bytes, timeval time, int64_t bytesUsed = -1)
{
    // The fake fills only a buffer the stream has queued back. Retries every 2 ms give up after
    // 1000 tries, about 2 s, without filling.
    for (int attempt = 0; attempt < 1000 && !device.Fill(bytes, time, 0, bytesUsed); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TEST_F(WebcamStreamTest, DeliversDriverFramesAndDropsShortOnes)
{
    Webcam& webcam = m_webcam = MakeFilter();
    Connect(webcam);
    StillClock clock;
    // With a clock set, the filter stamps frames with the driver's time; without one they would
    // carry none.
    webcam.filter->SetSyncSource(&clock);
    ASSERT_EQ(Run(), S_OK);
    // The format chosen by SetFormat reached the device when the stream started.
    EXPECT_EQ(webcam.device->pixFormat.pixelformat, V4L2_PIX_FMT_YUYV);
    EXPECT_EQ(webcam.device->pixFormat.width, 8u);
    // YUY2 takes 2 bytes per pixel, so the 8 x 4 frame is 64 bytes.
    std::vector<uint8_t> frame(8 * 4 * 2);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(i);
    // Only 10 of the 64 bytes are reported used, so this frame is dropped; exactly one sample
    // arrives.
    Push(*webcam.device, frame, {5, 0}, 10); // a driver reporting a short frame
    Push(*webcam.device, frame, {5, 100});
    ASSERT_TRUE(m_sink->WaitForSamples(1));
    const auto samples = m_sink->Samples();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].bytes, frame);
    EXPECT_TRUE(samples[0].syncPoint);
    // The driver's time stamp as stream time, one frame interval long.
    EXPECT_EQ(samples[0].timeResult, S_OK);
    // The driver time 5 s 100 µs in 100 ns units is 50,000,000 + 1,000. The clock reads 0 and the
    // run started at 0, so it stays unchanged as stream time.
    EXPECT_EQ(samples[0].start, 50'001'000);
    EXPECT_EQ(samples[0].stop, 50'001'000 + 333'333);
    // Stopping and detaching the clock here comes before StillClock leaves scope at the end of the
    // test.
    webcam.filter->Stop();
    webcam.filter->SetSyncSource(nullptr);
}

TEST_F(WebcamStreamTest, ABusyDeviceFailsTheRunWithItsOwnError)
{
    Webcam& webcam = m_webcam = MakeFilter();
    // Stream-on fails with EBUSY, so Run fails only after the format and buffers were set up.
    webcam.device->FailWith(FakeCall::StreamOn, EBUSY);
    Connect(webcam);
    EXPECT_EQ(Run(), kBusy);
    FILTER_STATE state {};
    webcam.filter->GetState(0, &state);
    // A failed run leaves the filter stopped and unmaps every buffer it had mapped.
    EXPECT_EQ(state, State_Stopped);
    EXPECT_EQ(webcam.device->MappedBuffers(), 0u);
}

TEST_F(WebcamStreamTest, AVanishingDeviceEndsTheStreamWithErrorEvents)
{
    Webcam& webcam = m_webcam = MakeFilter();
    Connect(webcam);
    ASSERT_EQ(Run(), S_OK);
    webcam.device->Vanish();
    // Losing the device raises EC_DEVICE_LOST and ends the stream at the sink. EC_ERRORABORT with
    // a failing HRESULT comes first.
    ASSERT_TRUE(m_graph.WaitForEvent(EC_DEVICE_LOST));
    ASSERT_TRUE(m_sink->WaitForEndOfStream());
    const auto events = m_graph.Events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].code, EC_ERRORABORT);
    EXPECT_TRUE(FAILED(static_cast<HRESULT>(events[0].param1)));
    // Stop still succeeds after the stream ended on its own.
    EXPECT_EQ(webcam.filter->Stop(), S_OK);
}

class WebcamGraphTest : public testsupport::ServerEnvironment {
protected:
    WebcamGraphTest()
        : ServerEnvironment({TW_GRAPH_SERVER})
    {
    }
};

TEST_F(WebcamGraphTest, ConformsInAGraphStampingDriverFramesAFrameApart)
{
    Webcam webcam = MakeFilter();
    ComPtr<IGraphBuilder> graph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, graph), S_OK);
    RecordingSinkOptions yuy2;
    yuy2.accepts = [](const CMediaType& type) { return type.subtype == MEDIASUBTYPE_YUY2; };
    ComPtr<RecordingSink> sink = RecordingSink::Create(std::move(yuy2));
    ASSERT_EQ(graph->AddFilter(webcam.filter.Get(), L"Source Filter"), S_OK);
    ASSERT_EQ(graph->AddFilter(sink.Get(), L"Sink"), S_OK);
    const std::vector<CMediaType> types = OfferedTypes(webcam.source->GetPin(0));
    // SetFormat takes a non-const pointer, hence the const_cast on the stored copy.
    ASSERT_EQ(ComPtr<IPin>::AddRef(webcam.source->GetPin(0))
                  .As<IAMStreamConfig>()
                  ->SetFormat(const_cast<CMediaType*>(&types[2])),
        S_OK); // YUY2 8 x 4
    // Adding index x 7 makes each frame's bytes differ, so a repeated or reordered sample fails
    // the comparison.
    const auto frame = [](size_t index) {
        std::vector<uint8_t> bytes(8 * 4 * 2);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i + index * 7);
        return bytes;
    };
    testfilters::CheckGraphConformance(
        graph.Get(), webcam.source->GetPin(0), *sink.Get(), 3,
        [&](const std::vector<testfilters::ReceivedSample>& run) {
            ASSERT_EQ(run.size(), 3u);
            for (size_t i = 0; i < run.size(); ++i) {
                const testfilters::ReceivedSample& s = run[i];
                SCOPED_TRACE(i);
                EXPECT_EQ(s.bytes, frame(i));
                EXPECT_EQ(s.timeResult, S_OK);
                // Each sample spans one 30 fps interval of the chosen type, 333,333, not the 10 ms
                // spacing of the pushes.
                EXPECT_EQ(s.stop - s.start, 333'333);
                if (i > 0) {
                    EXPECT_EQ(s.start - run[i - 1].start, 100'000) << "the driver's stamps 10 ms apart";
                }
                EXPECT_TRUE(s.syncPoint);
                EXPECT_FALSE(s.preroll);
            }
        },
        [&](size_t index) {
            // Frame index is stamped at 5 s plus 10 ms x index, so consecutive starts differ by
            // 100,000 in 100 ns units.
            Push(*webcam.device, frame(index), {5, static_cast<suseconds_t>(10'000 * index)});
        });
}

} // namespace
