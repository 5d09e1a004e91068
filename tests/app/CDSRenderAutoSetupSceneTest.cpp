// The automatic setup with its real waits, in a running graph: the white-paper test camera
// through the converter, the keying filter (which measures) and the kit's renderer.
#include "app/CDSRender.h"

#include "kit/PellixControl.h"
#include "platform/com/ComApi.h"
#include "tests/app/GraphObjectEnvironment.h"

#include <gtest/gtest.h>

namespace testapp {
namespace {

// The white-paper camera of the assets at a smaller size: the same scene and controls.
constexpr const char* kWhitePaperCamera = "name White Paper\n"
                                          "scene white-paper\n"
                                          "format YUY2 320 240 30\n"
                                          "property exposure 3 2047 1 250 auto manual\n"
                                          "property white-balance 2800 6500 10 4600 auto manual\n"
                                          "property brightness -64 64 1 0 manual\n"
                                          "property contrast 0 95 1 32 manual\n"
                                          "property gain 0 255 1 64 manual\n"
                                          "property saturation 0 100 1 64 manual\n";

using AutoSetupSceneTest = GraphObjectEnvironment;

TEST_F(AutoSetupSceneTest, TheSetupFindsTheWhitePaperScenesOptimum)
{
    InstallCamera("paper.txt", kWhitePaperCamera);
    ComPtr<IPellixControl> kit;
    ASSERT_EQ(CoCreateInstance(CLSID_PellixRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IPellixControl,
                  kit.ReceiveVoid()),
        S_OK);
    m_render->m_pPellixControl = kit.Get();
    m_render->m_nOutputWidth = 320;
    m_render->m_nOutputHeight = 240;
    kit->SetOutputFormat(320, 240, 25, 0, 1);
    ASSERT_TRUE(m_render->BuildGraph(Webcam(L"White Paper").get()));
    ASSERT_TRUE(SUCCEEDED(m_render->m_pMediaControl->Run()));
    // As the webcam dialog starts it: from the device defaults.
    m_settings->bUseDeviceDefaults = 1;
    m_render->ApplySettings(m_settings.get());
    m_settings->bUseDeviceDefaults = 0;

    m_render->AutoSetup(m_settings.get());
    const CSettings& s = *m_settings;
    // The steps at which the paper's brightness spreads widest (its exposure peak lies at 30
    // per cent, apart from the 70 the setup falls back to) and the first white balance at which
    // its red passes its blue by more than 5.
    EXPECT_EQ(s.iGain, 30);
    EXPECT_EQ(s.iBrightness, 30);
    EXPECT_EQ(s.iContrast, 50);
    EXPECT_EQ(s.iWhiteBalance, 60);
    EXPECT_TRUE(s.bUseGreenScreenEffect) << "keying restored";
    CSettings saved;
    saved.sSettingsName = s.sSettingsName;
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(std::make_tuple(saved.iGain, saved.iBrightness, saved.iContrast, saved.iWhiteBalance),
        std::make_tuple(30, 30, 50, 60));
    m_render->Close();
}

} // namespace
} // namespace testapp
