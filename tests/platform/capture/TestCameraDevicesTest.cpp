// Test cameras as the control application meets them: listed by the device enumerator beside
// a kit-like device, and feeding RGB24 through the converters intelligent connect inserts.
#include "app/CDeviceEnumerator.h"
#include "kit/PellixControl.h"
#include "platform/capture/CaptureClasses.h"
#include "platform/capture/TestCameraEncoder.h"
#include "platform/capture/TestCameraPicture.h"
#include "platform/capture/TestCameraRegistration.h"
#include "platform/capture/V4l2DeviceFile.h"
#include "platform/com/ComApi.h"
#include "platform/com/MapPropertyBag.h"
#include "platform/com/Registry.h"
#include "platform/com/Text.h"
#include "platform/dshow/Graph.h"
#include "platform/dshow/graph/FilterRegistry.h"
#include "tests/support/ServerEnvironment.h"
#include "tests/support/filters/CaptureDevice.h"
#include "tests/support/filters/RecordingSink.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <turbojpeg.h>

namespace {

using namespace platform;
using testfilters::RecordingSink;

// Matches the 32 16 sizes in the format lines below, so references and captured frames are 32 by
// 16 pixels.
constexpr int kWidth = 32;
constexpr int kHeight = 16;

class TestCameraDevicesTest : public testsupport::ServerEnvironment {
protected:
    TestCameraDevicesTest()
        : ServerEnvironment({TW_GRAPH_SERVER, TW_DEVENUM_SERVER, TW_CONVERTER_SERVER, TW_CAPTURE_SERVER})
    {
    }
    std::filesystem::path Describe(const std::string& file, const std::string& text)
    {
        const std::filesystem::path path = Root() / file;
        std::ofstream(path) << text;
        return path;
    }
    // ASSERT_EQ in a helper returns only from the helper, so a failed install marks the test
    // failed but lets it continue.
    void Install(const std::string& file, const std::string& text)
    {
        std::string error;
        ASSERT_EQ(InstallTestCamera(Describe(file, text), error), S_OK) << error;
    }
};

TEST_F(TestCameraDevicesTest, EnumeratorListsTheCamerasAsWebcamsAndTheKitDeviceApart)
{
    // Cameras already on the machine would be enumerated too and change the counts asserted below.
    if (!ListV4l2CaptureDevices().empty())
        GTEST_SKIP() << "this machine has webcams of its own";
    Install("a.txt", "name Camera A\nformat YUY2 640 480 30\n");
    Install("kit.txt",
        "name Camera Kit\nformat RGB24 640 480 30\n"
        "property-set {17C85450-EF54-44CE-B1BA-EC4E2E46FF9C} 2 S_OK\n");
    Install("b.txt", "name Camera B\nformat MJPG 1280 720 30\n");
    CDeviceEnumerator devices;
    devices.Enumerate();
    // The description with a property-set line is expected among the virtual cameras, leaving the
    // other two as webcams in install order.
    ASSERT_EQ(devices.m_webcams.size(), 2u);
    EXPECT_EQ(devices.m_webcams[0]->m_name, L"Camera A");
    EXPECT_EQ(devices.m_webcams[1]->m_name, L"Camera B");
    ASSERT_EQ(devices.m_virtualCameras.size(), 1u);
    EXPECT_EQ(devices.m_virtualCameras[0]->m_name, L"Camera Kit");
}

// Two cameras of one model are two devices of one name, each binding to its own camera; a
// description installed again replaces its device, also one filed under the camera's name as
// earlier versions did, and removing it removes the device even when the file is gone.
TEST_F(TestCameraDevicesTest, TwoCamerasOfOneNameAreTwoDevices)
{
    if (!ListV4l2CaptureDevices().empty())
        GTEST_SKIP() << "this machine has webcams of its own";
    const std::filesystem::path older = Describe("older.txt", "name Twin Camera\nformat RGB24 48 16 30\n");
    // Registers an entry whose instance is the bare camera name and points it at older.txt; the
    // later Install of older.txt must replace it.
    RegisteredFilter legacy {L"Twin Camera", CLSID_TestCamera, L"Twin Camera", {}};
    ASSERT_EQ(FilterRegistry::Write(CLSID_VideoInputDeviceCategory, legacy), S_OK);
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyW(HKEY_CLASSES_ROOT,
            FilterRegistry::InstanceKeyPath(CLSID_VideoInputDeviceCategory, legacy.instance).c_str(), &key),
        ERROR_SUCCESS);
    const std::wstring olderPath = FromUtf8(older.string());
    // The size counts the terminating null, so a path of 20 characters is stored as 42 bytes.
    RegSetValueExW(key, kDescriptionFileProperty, 0, REG_SZ, reinterpret_cast<const BYTE*>(olderPath.c_str()),
        static_cast<DWORD>((olderPath.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);

    Install("first.txt", "name Twin Camera\nformat RGB24 32 16 30\n");
    Install("second.txt", "name Twin Camera\nformat RGB24 16 8 30\n");
    Install("older.txt", "name Twin Camera\nformat RGB24 48 16 30\n");
    Install("second.txt", "name Twin Camera\nformat RGB24 16 8 30\n");
    CDeviceEnumerator devices;
    devices.Enumerate();
    ASSERT_EQ(devices.m_webcams.size(), 3u);
    std::vector<LONG> widths;
    for (const auto& device : devices.m_webcams) {
        EXPECT_EQ(device->m_name, L"Twin Camera");
        widths.push_back(testfilters::FirstCaptureWidth(device->m_pMoniker.Get()));
    }
    // Enumeration order is not asserted, so the widths are sorted. Getting 16, 32 and 48 shows
    // that second.txt and older.txt were each replaced, not duplicated.
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ(widths, (std::vector<LONG> {16, 32, 48}));

    std::filesystem::remove(Root() / "second.txt");
    // Removal works from the registered path even though the file was just deleted; a second
    // removal finds nothing.
    EXPECT_EQ(RemoveTestCamera(Root() / "second.txt"), S_OK);
    EXPECT_EQ(RemoveTestCamera(Root() / "second.txt"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    // The two devices left are those of first.txt and older.txt.
    EXPECT_EQ(FilterRegistry::List(CLSID_VideoInputDeviceCategory).size(), 2u);
}

// The camera's first frame, as it renders it before encoding: top-down B G R.
std::vector<uint8_t> SceneFrame()
{
    // Every property is at its middle level, 0.5.
    PropertyLevels neutral;
    neutral.fill(0.5);
    std::vector<uint8_t> bgr(kWidth * kHeight * 3);
    TestCameraPicture(TestCameraScene::GreenScreen, kWidth, kHeight).Render(neutral, bgr.data());
    return bgr;
}

// The camera's bytes of that frame in format.
std::vector<uint8_t> Encoded(const std::string& subtype)
{
    std::string error;
    const auto description = TestCameraDescription::Parse("name X\nformat " + subtype + " 32 16 30\n", error);
    TestCameraEncoder encoder(description->formats[0]);
    // Leaves room for the raw frame plus 65536 bytes, so output larger than the raw picture still
    // fits. The vector is then cut to the size Encode returns.
    std::vector<uint8_t> bytes(kWidth * kHeight * 3 + 65536);
    const std::vector<uint8_t> scene = SceneFrame();
    bytes.resize(encoder.Encode(scene.data(), bytes.data(), bytes.size()));
    return bytes;
}

uint8_t Clamp(double value)
{
    // Rounds to the nearest integer before clamping: 255.6 becomes 255 and -3.2 becomes 0.
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// The exact BT.601 limited-range matrix, bottom-up B G R.
std::vector<uint8_t> ReferenceFromYuy2(const std::vector<uint8_t>& yuy2)
{
    std::vector<uint8_t> bgr(kWidth * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // YUY2 packs two pixels in four bytes, Y0 U Y1 V, and x & ~1 finds the pair. So pixel
            // 5 of row 0 reads bytes 8 to 11 and takes its luma from pair[2].
            const uint8_t* pair = &yuy2[(static_cast<size_t>(y) * kWidth + (x & ~1)) * 2];
            const double luma = 1.164 * (pair[(x & 1) * 2] - 16);
            const double u = pair[1] - 128;
            const double v = pair[3] - 128;
            // Row y is written to row kHeight - 1 - y, so the first source row becomes the last,
            // matching the bottom-up frames the sink receives.
            uint8_t* out = &bgr[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 3];
            out[0] = Clamp(luma + 2.018 * u);
            out[1] = Clamp(luma - 0.391 * u - 0.813 * v);
            out[2] = Clamp(luma + 1.596 * v);
        }
    }
    return bgr;
}

// libjpeg-turbo's own decoding, bottom-up B G R.
std::vector<uint8_t> ReferenceFromJpeg(const std::vector<uint8_t>& jpeg)
{
    std::vector<uint8_t> bgr(kWidth * kHeight * 3);
    tjhandle decoder = tjInitDecompress();
    // TJFLAG_BOTTOMUP puts the decoded rows in the same bottom-up order, with a pitch of three
    // bytes a pixel.
    EXPECT_EQ(tjDecompress2(decoder, jpeg.data(), jpeg.size(), bgr.data(), kWidth, kWidth * 3, kHeight,
                  TJPF_BGR, TJFLAG_BOTTOMUP),
        0);
    tjDestroy(decoder);
    return bgr;
}

TEST_F(TestCameraDevicesTest, IntelligentConnectTakesYuy2AndMjpgCamerasToRgb24)
{
    struct Case {
        const char* subtype;
        std::vector<uint8_t> reference;
        int tolerance;
    };
    const Case cases[] = {
        {"YUY2", ReferenceFromYuy2(Encoded("YUY2")), 1},
        {"MJPG", ReferenceFromJpeg(Encoded("MJPG")), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtype);
        ComPtr<IBaseFilter> camera;
        // The camera is loaded from a property bag that holds only the path of a description
        // written for this case.
        ASSERT_EQ(CoCreateInstance(CLSID_TestCamera, camera), S_OK);
        auto bag = ComPtr<IPropertyBag>::Adopt(new MapPropertyBag);
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(FromUtf8(
            Describe("camera.txt", std::string("name Cam\nformat ") + c.subtype + " 32 16 30\n").string())
                                           .c_str());
        bag->Write(kDescriptionFileProperty, &value);
        VariantClear(&value);
        ASSERT_EQ(camera.As<IPersistPropertyBag>()->Load(bag.Get(), nullptr), S_OK);

        ComPtr<IGraphBuilder> graph;
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, graph), S_OK);
        ComPtr<RecordingSink> sink = RecordingSink::Create();
        ASSERT_EQ(graph->AddFilter(camera.Get(), L"Source Filter"), S_OK);
        ASSERT_EQ(graph->AddFilter(sink.Get(), L"Sink"), S_OK);
        ComPtr<IPin> output;
        ASSERT_EQ(camera->FindPin(L"Capture", output.Receive()), S_OK);
        // Connect may place filters between the two pins, which ConnectDirect would not.
        ASSERT_EQ(graph->Connect(output.Get(), sink->InputPin()), S_OK);
        auto control = graph.As<IMediaControl>();
        // Run may return S_FALSE while the graph is still changing state, so any success code is
        // accepted.
        ASSERT_TRUE(SUCCEEDED(control->Run()));
        ASSERT_TRUE(sink->WaitForSamples(1));
        control->Stop();

        const std::vector<BYTE> frame = sink->Samples()[0].bytes;
        // Equal size means the sink received 32 by 16 by 3 = 1536 bytes, a full RGB24 frame.
        ASSERT_EQ(frame.size(), c.reference.size());
        int worst = 0;
        for (size_t i = 0; i < frame.size(); ++i)
            worst = std::max(worst, std::abs(frame[i] - c.reference[i]));
        EXPECT_LE(worst, c.tolerance);
    }
}

} // namespace
