// Applying the settings record: the keying filter's calls and the camera values the test
// camera logs.
#include "app/CDSRender.h"

#include "app/CameraPercent.h"
#include "filter/IIPEffect.h"
#include "platform/com/ComApi.h"
#include "platform/com/Text.h"
#include "tests/app/FakeKeyingFilter.h"
#include "tests/app/GraphObjectEnvironment.h"
#include "tests/app/TypeListFilter.h"

#include <gtest/gtest.h>

namespace testapp {
namespace {

using Lines = std::vector<std::string>;

// The device value is minimum plus span times numerator over denominator, then truncated toward
// zero to a multiple of the step: 2800..6500 at 33/100 gives 2800 + 1221 = 4021, so 4020, and
// -13..-1 at 50/100 gives -7, so -6. Spans near four billion are handled, a result below the
// 32-bit range saturates at INT32_MIN, and a result past the maximum, as 0..2000000 at 5000/100,
// is not clamped.
TEST(CameraPercentTest, PercentagesBecomeDeviceValuesTruncatedTowardZeroToTheStep)
{
    struct Case {
        CameraRange range;
        int64_t numerator, denominator;
        int32_t value;
    };
    const Case cases[] = {
        {{0, 255, 1, 0, 0}, 50, 100, 127},
        {{-64, 64, 1, 0, 0}, 25, 100, -32},
        {{2800, 6500, 10, 0, 0}, 33, 100, 4020},
        {{-13, -1, 2, 0, 0}, 50, 100, -6},
        {{0, 255, 1, 0, 0}, 60, 300, 51},
        {{0, 255, 1, 0, 0}, 100, 300, 85},
        // Spans and stored values whose 32-bit products would wrap.
        {{-2000000000, 2000000000, 1, 0, 0}, 75, 100, 1000000000},
        {{0, 2000000, 1, 0, 0}, 5000, 100, 100000000},
        {{0, 100, 1, 0, 0}, -2000000000, 1, INT32_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CameraValue(c.range, c.numerator, c.denominator), c.value)
            << c.range.minimum << ".." << c.range.maximum << " " << c.numerator << "/" << c.denominator;
    // DefaultPercent goes the other way, from the range's default: 128 in 0..255 is 128*100/255 =
    // 50.2, so 50; 1000000000 in -2000000000..2000000000 is 3000000000*100/4000000000 = 75.
    EXPECT_EQ(DefaultPercent({0, 255, 1, 128, 0}), 50);
    EXPECT_EQ(DefaultPercent({-2000000000, 2000000000, 1, 1000000000, 0}), 75);
}

// Each property line gives name, minimum, maximum, step, default and the modes the test camera
// accepts for it.
constexpr const char* kCamera = "name Settings Camera\n"
                                "format RGB24 32 24 30\n"
                                "property exposure 0 255 1 128 auto manual\n"
                                "property focus 0 250 5 10 auto manual\n"
                                "property zoom 100 500 1 100 manual\n"
                                "property white-balance 2800 6500 10 4600 auto manual\n"
                                "property brightness 0 255 1 128 manual\n"
                                "property sharpness -64 64 1 0 manual\n"
                                "property contrast -13 -1 2 -7 manual\n"
                                "property gamma 100 300 1 120 manual\n"
                                "property gain 0 255 1 64 manual\n"
                                "property saturation 0 100 1 64 manual\n"
                                "property backlight-compensation 0 2 1 1 manual\n";

class CDSRenderSettingsTest : public GraphObjectEnvironment {
protected:
    void SetUp() override
    {
        GraphObjectEnvironment::SetUp();
        // The returned path is where TakeCameraLog later reads the values the camera was set to.
        m_camera = InstallCamera("camera.txt", kCamera);
        ASSERT_TRUE(m_render->BuildGraph(Webcam(L"Settings Camera").get()));
        CSettings& s = *m_settings;
        // These percentages are chosen so that each row's device value can be worked out by hand
        // in the tests below.
        s.iGain = 60;
        s.iZoom = 50;
        s.iWhiteBalance = 33;
        s.iBrightness = 50;
        s.iSharpness = 25;
        s.iContrast = 50;
        s.iSat = 10;
    }
    std::filesystem::path m_camera;
};

TEST_F(CDSRenderSettingsTest, ElevenCameraRowsGoOutInOrderWithTheirFlags)
{
    m_render->ApplySettings(m_settings.get());
    // The gain percentage drives the exposure row, 255*60/100 = 153, and the gain row, 255*60/300
    // = 51; zoom 50 in 100..500 is 300; focus goes out at its default in automatic mode, and gamma
    // and backlight compensation equal their device defaults.
    EXPECT_EQ(TakeCameraLog(m_camera),
        (Lines {"focus 10 auto", "exposure 153 manual", "zoom 300 manual", "white-balance 4020 manual",
            "brightness 127 manual", "sharpness -32 manual", "contrast -6 manual", "gamma 120 manual",
            "gain 51 manual", "saturation 10 manual", "backlight-compensation 1 manual"}));

    m_settings->iWhiteBalanceAuto = 1;
    m_settings->iGainAuto = 1;
    m_render->ApplySettings(m_settings.get());
    // Only the modes change: iGainAuto turns the exposure row automatic and iWhiteBalanceAuto the
    // white-balance row.
    const Lines automatic = TakeCameraLog(m_camera);
    EXPECT_EQ(automatic[1], "exposure 153 auto");
    EXPECT_EQ(automatic[3], "white-balance 4020 auto");
}

TEST_F(CDSRenderSettingsTest, DeviceDefaultsModeRewritesTheSixPercentagesFromTheDefaults)
{
    m_settings->bUseDeviceDefaults = 1;
    // In this mode each default first becomes a stored percentage: white balance 4600 in
    // 2800..6500 is 1800*100/3700 = 48.6, so 48; contrast -7 in -13..-1 is 50; gain takes
    // exposure's default, 128 of 0..255, so 50.
    m_render->ApplySettings(m_settings.get());
    const CSettings& s = *m_settings;
    EXPECT_EQ(std::vector<LONG>({s.iGain, s.iWhiteBalance, s.iBrightness, s.iSharpness, s.iContrast, s.iSat}),
        std::vector<LONG>({50, 48, 50, 50, 50, 64}));
    EXPECT_EQ(s.iZoom, 50) << "zoom is never rewritten";
    // The rewritten percentages then go out: white balance 48% is 2800 + 1776 = 4576, so 4570, and
    // the gain row is 255*50/300 = 42.5, so 42.
    EXPECT_EQ(TakeCameraLog(m_camera),
        (Lines {"focus 10 auto", "exposure 127 manual", "zoom 300 manual", "white-balance 4570 manual",
            "brightness 127 manual", "sharpness 0 manual", "contrast -6 manual", "gamma 120 manual",
            "gain 42 manual", "saturation 64 manual", "backlight-compensation 1 manual"}));
}

TEST_F(CDSRenderSettingsTest, ACameraOfferingOnlyBrightnessAndGainGetsThoseTwo)
{
    // The graph is closed and rebuilt around a camera that reports only two properties.
    m_render->Close();
    const auto sparse = InstallCamera("sparse.txt",
        "name Sparse Camera\nformat RGB24 32 24 30\n"
        "property brightness 0 255 1 64 manual\nproperty gain 0 255 1 0 manual\n");
    ASSERT_TRUE(m_render->BuildGraph(Webcam(L"Sparse Camera").get()));
    m_render->ApplySettings(m_settings.get());
    // Focus is asked for automatic mode, which a camera without focus refuses.
    EXPECT_EQ(TakeCameraLog(sparse), (Lines {"brightness 127 manual", "gain 51 manual"}));

    // Without an exposure range the gain keeps the stored exposure percentage.
    m_settings->bUseDeviceDefaults = 1;
    m_render->ApplySettings(m_settings.get());
    // Brightness default 64 gives 64*100/255 = 25, and 25% of 255 is 63.75, so 63; the gain row
    // stays 51 because iGain stays 60.
    EXPECT_EQ(TakeCameraLog(sparse), (Lines {"brightness 63 manual", "gain 51 manual"}));
    EXPECT_EQ(m_settings->iGain, 60);
}

TEST_F(CDSRenderSettingsTest, CameraRowsWithoutOrWithNarrowRanges)
{
    using Set = std::tuple<LONG, LONG, LONG>;
    // The type-list filter records each camera-control call in m_cameraSets and answers range
    // queries from m_ranges, so rows can be checked without a camera file.
    auto camera = TypeListFilter::Create();
    m_render->m_pWebcamFilter = ComPtr<IBaseFilter>::AddRef(camera.Get());
    // Focus is switched to automatic even when its range cannot be read.
    m_render->ApplySettings(m_settings.get());
    EXPECT_EQ(camera->m_cameraSets, (std::vector<Set> {{CameraControl_Focus, 0, CameraControl_Flags_Auto}}));

    // Automatic exposure only on a camera that offers both modes.
    camera->m_cameraSets.clear();
    // The flags offer only automatic mode, so the exposure row goes out manual with 60 of 0..100
    // even though iGainAuto asks for automatic.
    camera->m_ranges[CameraControl_Exposure] = {0, 100, 1, 40, CameraControl_Flags_Auto};
    m_settings->iGainAuto = 1;
    m_render->ApplySettings(m_settings.get());
    EXPECT_EQ(camera->m_cameraSets,
        (std::vector<Set> {{CameraControl_Focus, 0, CameraControl_Flags_Auto},
            {CameraControl_Exposure, 60, CameraControl_Flags_Manual}}));
    camera->m_cameraSets.clear();
    camera->m_ranges[CameraControl_Exposure].flags = CameraControl_Flags_Auto | CameraControl_Flags_Manual;
    m_render->ApplySettings(m_settings.get());
    EXPECT_EQ(camera->m_cameraSets.at(1), Set(CameraControl_Exposure, 60, CameraControl_Flags_Auto));

    // In device-defaults mode an empty range keeps the stored percentage; zoom is never
    // rewritten.
    camera->m_cameraSets.clear();
    // A range with minimum equal to maximum yields no percentage, so iGain keeps 60 and the row is
    // 7; zoom 50 of 0..100 goes out as 50 while iZoom is left as it was.
    camera->m_ranges[CameraControl_Exposure] = {7, 7, 1, 7, CameraControl_Flags_Manual};
    camera->m_ranges[CameraControl_Zoom] = {0, 100, 1, 20, CameraControl_Flags_Manual};
    m_settings->iGainAuto = 0;
    m_settings->bUseDeviceDefaults = 1;
    m_render->ApplySettings(m_settings.get());
    EXPECT_EQ(camera->m_cameraSets,
        (std::vector<Set> {{CameraControl_Focus, 0, CameraControl_Flags_Auto},
            {CameraControl_Exposure, 7, CameraControl_Flags_Manual}, {CameraControl_Zoom, 50, CameraControl_Flags_Manual}}));
    EXPECT_EQ(m_settings->iGain, 60);
    EXPECT_EQ(m_settings->iZoom, 50);
}

TEST_F(CDSRenderSettingsTest, ChangeFlagsMakeBackgroundAndMessageOneShotWhileTheKeyingGoesEveryTime)
{
    // The fake keying filter logs each call and its arguments as one line in m_calls.
    auto fake = FakeKeyingFilter::Create();
    m_render->m_pKeyingFilter = ComPtr<IBaseFilter>::AddRef(fake.Get());
    CSettings& s = *m_settings;
    s.sBackgroundFilePath = L"/pictures/b\u00e4ck.jpg";
    s.sMessageText = L"Hello";
    s.iMessageBackgroundColor = 2;
    s.bShowMessage = 1;
    s.iRestoreWhite = 30;
    // The first application sends background and message and clears their change flags; the second
    // finds them clear, so only SetKeying repeats.
    m_render->ApplySettings(&s);
    m_render->ApplySettings(&s);
    // The fallback background passed with SetBackground is the default background path, converted
    // to UTF-8.
    const std::string fallback = platform::ToUtf8(s.sDefaultBackgroundPath);
    EXPECT_EQ(fake->m_calls,
        (Lines {"SetBackground /pictures/b\u00e4ck.jpg " + fallback + " 0 0 100 100 100", "SetMessage Hello 2 1 0",
            "SetKeying 0 30 40 0 1 0 0 0 0", "SetKeying 0 30 40 0 1 0 0 0 0"}));
    EXPECT_FALSE(s.bBackgroundChanged || s.bMessageChanged);
}

TEST_F(CDSRenderSettingsTest, WithoutAKeyingFilterTheChangesStayMarkedForTheNextFilter)
{
    ASSERT_FALSE(m_render->m_pKeyingFilter);
    m_render->ApplySettings(m_settings.get());
    EXPECT_TRUE(m_settings->bBackgroundChanged && m_settings->bMessageChanged);
    EXPECT_EQ(TakeCameraLog(m_camera).size(), 11u) << "the camera is set all the same";
}

// Each application allocates its strings afresh; the keying filter copies them, so none may
// outlive its call (LeakSanitizer reports any that does).
TEST_F(CDSRenderSettingsTest, AThousandApplicationsToTheKeyingFilterLeaveNoStringBehind)
{
    // A real keying filter is created in place, so the strings cross to it on each call.
    ASSERT_EQ(CoCreateInstance(CLSID_KeyingFilter, m_render->m_pKeyingFilter), S_OK);
    // A 1000-character message makes any string kept per call large enough to be noticed.
    m_settings->sMessageText = std::wstring(1000, L'x');
    for (int i = 0; i < 1000; ++i) {
        m_settings->bBackgroundChanged = 1;
        m_settings->bMessageChanged = 1;
        m_render->ApplySettings(m_settings.get());
    }
    // Eleven camera rows per application, a thousand applications.
    EXPECT_EQ(TakeCameraLog(m_camera).size(), 11000u);
}

} // namespace
} // namespace testapp
