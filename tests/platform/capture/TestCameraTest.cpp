// The test camera as clients meet it: created through the capture server, loaded from its
// description, installed in the video-input category, and streaming frames that follow its
// properties.
#include "platform/capture/TestCamera.h"

#include "kit/PellixControl.h"
#include "platform/capture/CaptureClasses.h"
#include "platform/capture/CaptureMediaTypes.h"
#include "platform/capture/TestCameraRegistration.h"
#include "platform/com/ComApi.h"
#include "platform/com/MapPropertyBag.h"
#include "platform/com/Registry.h"
#include "platform/com/Text.h"
#include "platform/convert/FormatConverters.h"
#include "platform/dshow/graph/FilterRegistry.h"
#include "tests/platform/capture/EventRecordingGraph.h"
#include "tests/support/ServerEnvironment.h"
#include "tests/support/filters/GraphConformance.h"
#include "tests/support/filters/RecordingSink.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using namespace platform;
using testfilters::RecordingSink;
using testfilters::RecordingSinkOptions;

constexpr HRESULT kBusy = HRESULT_FROM_WIN32(170);

class TestCameraTest : public testsupport::ServerEnvironment {
protected:
    TestCameraTest()
        : ServerEnvironment({TW_GRAPH_SERVER, TW_CAPTURE_SERVER})
    {
    }
    // Releases the camera before the base tears down the servers it was created through.
    void TearDown() override
    {
        m_camera.Reset();
        ServerEnvironment::TearDown();
    }

    // Writes the text under the environment's Root() and returns the path. The ofstream is a
    // temporary, so it is closed and flushed at the end of the statement, before the camera reads
    // the file.
    std::filesystem::path Describe(const std::string& text, const char* file = "camera.txt")
    {
        const std::filesystem::path path = Root() / file;
        std::ofstream(path) << text;
        return path;
    }
    // A camera made through the server and loaded from description as a moniker would.
    ComPtr<IBaseFilter> Load(const std::filesystem::path& description)
    {
        // The camera comes from CoCreateInstance, not from a direct construction, so it goes
        // through the capture server started by the fixture.
        ComPtr<IBaseFilter> camera;
        EXPECT_EQ(CoCreateInstance(CLSID_TestCamera, camera), S_OK);
        // The description path travels as a BSTR under kDescriptionFileProperty. This is the same
        // value the installer writes to the registry, as checked in
        // InstallsIntoTheVideoInputCategory.
        auto bag = ComPtr<IPropertyBag>::Adopt(new MapPropertyBag);
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(FromUtf8(description.string()).c_str());
        bag->Write(kDescriptionFileProperty, &value);
        // The local VARIANT owns the BSTR it allocated, so it is cleared once Write has been
        // called.
        VariantClear(&value);
        EXPECT_EQ(camera.As<IPersistPropertyBag>()->Load(bag.Get(), nullptr), S_OK);
        return camera;
    }
    // Looks up the output pin by its name, "Capture".
    static ComPtr<IPin> CapturePin(IBaseFilter* camera)
    {
        ComPtr<IPin> pin;
        EXPECT_EQ(camera->FindPin(L"Capture", pin.Receive()), S_OK);
        return pin;
    }

    ComPtr<IBaseFilter> m_camera;
};

TEST_F(TestCameraTest, OffersTheDescribedFormatsAndProperties)
{
    // Three formats over two sizes: YUY2 at 640 x 480, and both YUY2 (2 fps) and MJPG (15 fps) at
    // 3264 x 2448.
    m_camera = Load(Describe("name Cam\n"
                             "format YUY2 640 480 30\n"
                             "format YUY2 3264 2448 2\n"
                             "format MJPG 3264 2448 15 0\n"
                             "property white-balance 2800 6500 10 4600 auto manual\n"));
    auto config = CapturePin(m_camera.Get()).As<IAMStreamConfig>();
    int count = 0, size = 0;
    ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
    EXPECT_EQ(count, 3);
    // The per-capability size matches VIDEO_STREAM_CONFIG_CAPS, the struct the caps are read into
    // below.
    EXPECT_EQ(size, 128);
    AM_MEDIA_TYPE* type = nullptr;
    VIDEO_STREAM_CONFIG_CAPS caps {};
    // The size's fastest type comes first.
    ASSERT_EQ(config->GetStreamCaps(1, &type, reinterpret_cast<BYTE*>(&caps)), S_OK);
    // Index 1 is MJPG, not the second YUY2 line. At 3264 x 2448, MJPG's 15 fps beats YUY2's 2 fps,
    // so MJPG moves ahead of the YUY2 entry at that size.
    EXPECT_TRUE(type->subtype == MEDIASUBTYPE_MJPG);
    EXPECT_EQ(VideoInfoOf(*type)->bmiHeader.biWidth, 3264);
    // The trailing 0 on the MJPG line is expected back as the bit rate.
    EXPECT_EQ(VideoInfoOf(*type)->dwBitRate, 0u);
    DeleteMediaType(type);

    auto procAmp = m_camera.As<IAMVideoProcAmp>();
    LONG minimum = 0, maximum = 0, step = 0, defaultValue = 0, flags = 0;
    ASSERT_EQ(
        procAmp->GetRange(VideoProcAmp_WhiteBalance, &minimum, &maximum, &step, &defaultValue, &flags), S_OK);
    EXPECT_EQ(minimum, 2800);
    EXPECT_EQ(defaultValue, 4600);
    // The "auto manual" modes of the line come back as both flag bits, Auto | Manual, which is 3.
    EXPECT_EQ(flags, 3);
    LONG value = 0;
    ASSERT_EQ(procAmp->Get(VideoProcAmp_WhiteBalance, &value, &flags), S_OK);
    // Before any Set, Get reports the described default 4600 in auto mode.
    EXPECT_EQ(value, 4600);
    EXPECT_EQ(flags, VideoProcAmp_Flags_Auto);
    // Exposure was never described, so the camera-control range is refused rather than reported as
    // empty.
    EXPECT_EQ(m_camera.As<IAMCameraControl>()->GetRange(
                  CameraControl_Exposure, &minimum, &maximum, &step, &defaultValue, &flags),
        E_PROP_ID_UNSUPPORTED);
}

TEST_F(TestCameraTest, RecordsEveryValueAndFlagSetOnIt)
{
    // Gain lists only "manual", so an auto set on gain is a mode the camera lacks.
    const auto description = Describe("name Cam\n"
                                      "property exposure -13 -1 1 -6 auto manual\n"
                                      "property white-balance 2800 6500 10 4600 auto manual\n"
                                      "property gain 0 255 1 64 manual\n");
    m_camera = Load(description);
    auto camera = m_camera.As<IAMCameraControl>();
    auto procAmp = m_camera.As<IAMVideoProcAmp>();
    EXPECT_EQ(procAmp->Set(VideoProcAmp_WhiteBalance, 4020, VideoProcAmp_Flags_Manual), S_OK);
    EXPECT_EQ(camera->Set(CameraControl_Exposure, -6, CameraControl_Flags_Auto), S_OK);
    EXPECT_EQ(procAmp->Set(VideoProcAmp_Gain, 51, VideoProcAmp_Flags_Manual), S_OK);
    // Refused sets leave no trace: outside the range, a mode the camera lacks.
    EXPECT_EQ(procAmp->Set(VideoProcAmp_Gain, 256, VideoProcAmp_Flags_Manual), E_INVALIDARG);
    EXPECT_EQ(procAmp->Set(VideoProcAmp_Gain, 0, VideoProcAmp_Flags_Auto), E_INVALIDARG);
    // Each accepted Set appends one "name value mode" line to the log next to the description. The
    // expected text holds exactly the three accepted calls, in call order.
    std::ifstream log(TestCamera::LogPath(description));
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_EQ(text.str(), "white-balance 4020 manual\nexposure -6 auto\ngain 51 manual\n");
    LONG value = 0, flags = 0;
    // Get returns the last accepted value and mode, not the described default.
    ASSERT_EQ(procAmp->Get(VideoProcAmp_WhiteBalance, &value, &flags), S_OK);
    EXPECT_EQ(value, 4020);
    EXPECT_EQ(flags, VideoProcAmp_Flags_Manual);
}

TEST_F(TestCameraTest, AnswersThePropertySetsItIsToldTo)
{
    // line is appended to the description; result and support are what QuerySupported must give
    // for property 0 of the kit's set.
    struct Case {
        const char* line;
        HRESULT result;
        DWORD support;
    };
    const Case cases[] = {
        {"", E_PROP_SET_UNSUPPORTED, 0},
        {"property-set {17C85450-EF54-44CE-B1BA-EC4E2E46FF9C} 2 S_OK\n", S_OK, KSPROPERTY_SUPPORT_SET},
        {"property-set {17C85450-EF54-44CE-B1BA-EC4E2E46FF9C} 1 S_OK\n", S_OK, KSPROPERTY_SUPPORT_GET},
        {"property-set {17C85450-EF54-44CE-B1BA-EC4E2E46FF9C} 2 S_FALSE\n", S_FALSE, KSPROPERTY_SUPPORT_SET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case loads its own camera into a local ComPtr, released at the end of the
        // iteration, so the cases share no state.
        auto camera = Load(Describe(std::string("name Kit\n") + c.line));
        auto properties = camera.As<IKsPropertySet>();
        DWORD support = 0;
        // The third field of the line is returned as the call's result, as the S_FALSE case shows.
        // The number before it becomes the support mask: 2 gives SUPPORT_SET and 1 gives
        // SUPPORT_GET.
        EXPECT_EQ(properties->QuerySupported(PROPSETID_PellixCamera, 0, &support), c.result);
        EXPECT_EQ(support, c.support);
    }
}

// The camera connected to a recording sink that takes whatever it offers.
class TestCameraStreamTest : public TestCameraTest {
protected:
    void Connect(const std::string& description)
    {
        m_camera = Load(Describe(description));
        RecordingSinkOptions options;
        // Accepting every type lets the pin connect with whatever it offers first, so the
        // described single format decides the connection.
        options.accepts = [](const CMediaType&) { return true; };
        m_sink = RecordingSink::Create(std::move(options));
        ASSERT_EQ(m_graph.AddFilter(m_camera.Get(), L"Source Filter"), S_OK);
        ASSERT_EQ(m_graph.AddFilter(m_sink.Get(), L"Sink"), S_OK);
        m_pin = CapturePin(m_camera.Get());
        ASSERT_EQ(m_pin->Connect(m_sink->InputPin(), nullptr), S_OK);
    }
    // Starts the sink first so it is running before the camera starts pushing samples. The
    // camera's result is returned because that is what the tests check.
    HRESULT Run()
    {
        m_sink->Run(0);
        return m_camera->Run(0);
    }
    void TearDown() override
    {
        // m_sink is set only once Connect has run, so a test that never connected skips the graph
        // teardown.
        if (m_sink) {
            // Stops the source before the sink, so no sample is delivered to a stopped sink. Both
            // pins are disconnected before the filters leave the graph.
            m_camera->Stop();
            m_sink->Stop();
            m_pin->Disconnect();
            m_sink->InputPin()->Disconnect();
            m_graph.RemoveFilter(m_camera.Get());
            m_graph.RemoveFilter(m_sink.Get());
        }
        m_pin.Reset();
        m_sink.Reset();
        TestCameraTest::TearDown();
    }

    platform::testing::EventRecordingGraph m_graph;
    ComPtr<RecordingSink> m_sink;
    ComPtr<IPin> m_pin;
};

TEST_F(TestCameraStreamTest, RefusesToRunWhenInUse)
{
    // "in-use yes" makes Run fail with kBusy.
    Connect("name Held\nin-use yes\nformat RGB24 8 8 30\n");
    EXPECT_EQ(Run(), kBusy);
}

TEST_F(TestCameraStreamTest, AStillStartingCameraAnswersSFalseAndRuns)
{
    Connect("name Slow\nstill-starting yes\nformat RGB24 8 8 100\n");
    // S_FALSE from Run still leads to frames; the sink waits for the first one.
    EXPECT_EQ(Run(), S_FALSE);
    EXPECT_TRUE(m_sink->WaitForSamples(1));
}

// The neutral frame of the green screen at that size, bottom-up as the converters give it.
std::vector<uint8_t> ReferenceFrame(int width, int height)
{
    // Every property level at 0.5 is the neutral setting the test camera renders by default.
    PropertyLevels neutral;
    neutral.fill(0.5);
    std::vector<uint8_t> topDown(static_cast<size_t>(width) * height * 3);
    TestCameraPicture(TestCameraScene::GreenScreen, width, height).Render(neutral, topDown.data());
    std::vector<uint8_t> bottomUp(topDown.size());
    // Flips rows: with height 16, bottom-up row 0 takes top-down row 15, and row 15 takes row 0.
    for (int y = 0; y < height; ++y)
        std::copy_n(&topDown[static_cast<size_t>(height - 1 - y) * width * 3], width * 3,
            &bottomUp[static_cast<size_t>(y) * width * 3]);
    return bottomUp;
}

TEST_F(TestCameraStreamTest, FramesInEverySubtypeShowTheScene)
{
    struct Case {
        const char* subtype;
        double meanError; // per channel, against the RGB frame: far below a flip or swap
    };
    // Lossless RGB must match exactly. Chroma subsampling in YUY2, NV12 and I420, and compression
    // in MJPG, get a small mean error per byte.
    const Case cases[] = {{"RGB24", 0}, {"RGB32", 0}, {"YUY2", 4}, {"NV12", 4}, {"I420", 4}, {"MJPG", 8}};
    constexpr int kWidth = 32, kHeight = 16;
    const std::vector<uint8_t> reference = ReferenceFrame(kWidth, kHeight);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtype);
        Connect(std::string("name Cam\nformat ") + c.subtype + " 32 16 60\n");
        ASSERT_EQ(Run(), S_OK);
        ASSERT_TRUE(m_sink->WaitForSamples(1));
        const testfilters::ReceivedSample sample = m_sink->Samples()[0];
        const CMediaType type = m_sink->ConnectionType();
        const BITMAPINFOHEADER& header = VideoInfoOf(type)->bmiHeader;
        // RGB24 has no converter, and this call returns null for it; its sample bytes are compared
        // as they came.
        const FormatConverter* converter = FindFormatConverter(header.biCompression, header.biBitCount);
        std::vector<uint8_t> rgb = sample.bytes; // RGB24 as it came
        if (converter) {
            rgb.assign(reference.size(), 0);
            ASSERT_TRUE(converter->convert(
                {sample.bytes.data(), sample.bytes.size(), kWidth, kHeight, 0}, rgb.data(), rgb.size()));
        }
        ASSERT_EQ(rgb.size(), reference.size());
        double error = 0;
        for (size_t i = 0; i < rgb.size(); ++i)
            error += std::abs(rgb[i] - reference[i]);
        EXPECT_LE(error / rgb.size(), c.meanError);
        // Each case connects a new camera, so the fixture is torn down and set up again between
        // cases. Otherwise the next Connect would add filters to a graph that still holds the old
        // ones.
        TearDown();
        SetUp();
    }
}

TEST_F(TestCameraStreamTest, FramesFollowPropertiesSetWhileRunning)
{
    // Brightness starts at 128 of 0 to 255; it is raised to 255 while running.
    Connect("name Cam\nformat RGB24 16 8 100\nproperty brightness 0 255 1 128 manual\n");
    ASSERT_EQ(Run(), S_OK);
    ASSERT_TRUE(m_sink->WaitForSamples(1));
    auto mean = [](const std::vector<BYTE>& bytes) {
        double sum = 0;
        for (BYTE b : bytes)
            sum += b;
        return sum / bytes.size();
    };
    const double before = mean(m_sink->Samples()[0].bytes);
    ASSERT_EQ(
        m_camera.As<IAMVideoProcAmp>()->Set(VideoProcAmp_Brightness, 255, VideoProcAmp_Flags_Manual), S_OK);
    const size_t seen = m_sink->SampleCount();
    // Waits for two samples beyond the count at the time of the Set. The last one is then later
    // than any frame that might already have been in flight with the old brightness.
    ASSERT_TRUE(m_sink->WaitForSamples(seen + 2));
    const auto samples = m_sink->Samples();
    // A full brightness must lift the mean byte by more than 40 over the default.
    EXPECT_GT(mean(samples.back().bytes), before + 40);
    // Without a clock the frames carry no times.
    EXPECT_EQ(samples.back().timeResult, VFW_E_SAMPLE_TIME_NOT_SET);
}

TEST_F(TestCameraTest, InstallsIntoTheVideoInputCategory)
{
    const auto description = Describe("name Studio Camera\nformat RGB24 8 8 30\n");
    std::string error;
    ASSERT_EQ(InstallTestCamera(description, error), S_OK) << error;
    const auto devices = FilterRegistry::List(CLSID_VideoInputDeviceCategory);
    // Exactly one device, so the environment's category starts empty and the install adds one
    // entry.
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].friendlyName, L"Studio Camera");
    EXPECT_TRUE(devices[0].clsid == CLSID_TestCamera);
    HKEY key = nullptr;
    const std::wstring path
        = FilterRegistry::InstanceKeyPath(CLSID_VideoInputDeviceCategory, devices[0].instance);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    wchar_t stored[512] = {};
    // In: the buffer's size in bytes. Out: the bytes written, including the terminator that the
    // zeroed buffer also supplies.
    DWORD bytes = sizeof(stored);
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(
                  key, kDescriptionFileProperty, nullptr, &type, reinterpret_cast<BYTE*>(stored), &bytes),
        ERROR_SUCCESS);
    RegCloseKey(key);
    // The registry keeps the description path in the same form that Load passes in the property
    // bag.
    EXPECT_EQ(std::wstring(stored), FromUtf8(description.string()));

    // A description without a name line is refused with ERROR_INVALID_DATA.
    EXPECT_EQ(InstallTestCamera(Describe("format RGB24 8 8 30\n", "nameless.txt"), error),
        HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
    EXPECT_EQ(RemoveTestCamera(description), S_OK);
    // An empty category after removing the one camera also shows that the refused install added
    // nothing.
    EXPECT_TRUE(FilterRegistry::List(CLSID_VideoInputDeviceCategory).empty());
}

TEST_F(TestCameraTest, ConformsInAGraphStampingFramesAFrameApart)
{
    constexpr int kWidth = 32, kHeight = 16;
    // One 60 fps frame in 100 ns units, by integer division: 166666.
    constexpr REFERENCE_TIME kFrameTime = 10000000 / 60;
    ComPtr<IBaseFilter> camera = Load(Describe("name Cam\nformat RGB24 32 16 60\n"));
    ComPtr<IGraphBuilder> graph;
    // A real filter graph supplies a clock, so, unlike in the stream fixture, samples are
    // time-stamped.
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, graph), S_OK);
    ComPtr<RecordingSink> sink = RecordingSink::Create();
    ASSERT_EQ(graph->AddFilter(camera.Get(), L"Source Filter"), S_OK);
    ASSERT_EQ(graph->AddFilter(sink.Get(), L"Sink"), S_OK);
    const std::vector<uint8_t> reference = ReferenceFrame(kWidth, kHeight);
    testfilters::CheckGraphConformance(graph.Get(), CapturePin(camera.Get()).Get(), *sink.Get(), 3,
        [&](const std::vector<testfilters::ReceivedSample>& run) {
            ASSERT_GE(run.size(), 3u);
            for (size_t i = 0; i < run.size(); ++i) {
                const testfilters::ReceivedSample& s = run[i];
                SCOPED_TRACE(i);
                // Every frame shows the neutral scene, since no property is changed.
                EXPECT_EQ(s.bytes, reference);
                EXPECT_EQ(s.timeResult, S_OK);
                // Each sample spans exactly one frame, and start times strictly increase across
                // the run.
                EXPECT_EQ(s.stop - s.start, kFrameTime);
                if (i > 0) {
                    EXPECT_GT(s.start, run[i - 1].start);
                }
                EXPECT_TRUE(s.syncPoint);
                EXPECT_FALSE(s.preroll);
                // No sample carries a media-type change.
                EXPECT_FALSE(s.mediaType.has_value());
            }
        });
}

} // namespace
