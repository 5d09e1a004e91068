// The webcam and green-screen settings dialog, driven as the user drives it: what each control
// stores, applies to the keying filter and the camera and saves, and what it leaves alone.
#include "app/WebcamSettings.h"

#include "app/CSettings.h"
#include "app/SetupClock.h"
#include "app/res/Dialog130.h"
#include "platform/mfc/CWinApp.h"
#include "tests/app/SettingsDialogEnvironment.h"

#include <QApplication>
#include <QCursor>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace testapp {
namespace {

using namespace mfc::test;
using Lines = std::vector<std::string>;

class WebcamSettingsTest : public SettingsDialogEnvironment { };

struct SliderCase {
    int id;
    LONG CSettings::*field;
    const char* key;
};
// Maps each slider control to the record field and file key its notifications store. The order
// matters in the slider-code test: the slider at position i tracks to 10 + i, so the first gets 10
// and the last 21.
const SliderCase kSliders[] = {
    {IDC_SLIDER_EXPOSURE, &CSettings::iGain, "iGain"},
    {IDC_SLIDER_BRIGHTNESS, &CSettings::iBrightness, "iBrightness"},
    {IDC_SLIDER_CONTRAST, &CSettings::iContrast, "iContrast"},
    {IDC_SLIDER_WHITE_BALANCE, &CSettings::iWhiteBalance, "iWhiteBalance"},
    {IDC_SLIDER_SATURATION, &CSettings::iSat, "iSat"},
    {IDC_SLIDER_SHARPNESS, &CSettings::iSharpness, "iSharpness"},
    {IDC_SLIDER_ZOOM, &CSettings::iZoom, "iZoom"},
    {IDC_SLIDER_RESTORE_BLACK, &CSettings::iRestoreBlack, "iRestoreBlack"},
    {IDC_SLIDER_SELECT_GREEN_SCREEN, &CSettings::iRestoreWhite, "iRestoreWhite"},
    {IDC_SLIDER_REMOVE_GREEN_TINT, &CSettings::iRemoveGreenSpill, "iRemoveGreenSpill"},
    {IDC_SLIDER_CLIP_LEFT, &CSettings::iClipLeft, "iClipLeft"},
    {IDC_SLIDER_CLIP_RIGHT, &CSettings::iClipRight, "iClipRight"},
};

// Adds a click on the done button as the script's last step and returns the same script.
Script& Close(Script& script, WebcamSettings& dialog)
{
    return script.Then([&] { Click(dialog, IDOK); });
}

TEST_F(WebcamSettingsTest, OpeningReloadsTheFileAppliesItAndShowsItWithRemoveGreenAt40)
{
    // The file differs from the record in memory: the dialog shows the file.
    WriteSettingsFile({"iGain 30;", "iBrightness 150;", "iContrast -5;", "iRemoveGreen 7;", "iRestoreWhite 12;",
        "bDeNoise 1;", "iGainAuto 1;", "iClipRight 55;"});
    // The record in memory disagrees with the file (90 against 30), so a thumb at 30 shows that
    // opening read the file.
    m_settings->iGain = 90;
    WebcamSettings dialog;
    Script script;
    script.Then([&] {
        EXPECT_EQ(SliderPos(dialog, IDC_SLIDER_EXPOSURE), 30);
        // Outside the range: the thumb at the nearer end, the record as stored.
        EXPECT_EQ(SliderPos(dialog, IDC_SLIDER_BRIGHTNESS), 100);
        // Contrast -5 lies below the range: the thumb sits at 0 while the record keeps -5.
        EXPECT_EQ(SliderPos(dialog, IDC_SLIDER_CONTRAST), 0);
        EXPECT_EQ(m_settings->iBrightness, 150);
        EXPECT_EQ(m_settings->iContrast, -5);
        EXPECT_EQ(SliderPos(dialog, IDC_SLIDER_CLIP_RIGHT), 55);
        // With a page size of 20, the page steps in the next test move the thumb by 20: 53 becomes
        // 73.
        auto* slider = dynamic_cast<CSliderCtrl*>(dialog.GetDlgItem(IDC_SLIDER_ZOOM));
        EXPECT_EQ(slider->GetRangeMin(), 0);
        EXPECT_EQ(slider->GetRangeMax(), 100);
        EXPECT_EQ(slider->GetPageSize(), 20);
        EXPECT_TRUE(Checked(dialog, IDC_CHECK_DENOISE));
        EXPECT_TRUE(Checked(dialog, IDC_CHECK_AUTO_EXPOSURE));
        EXPECT_FALSE(Checked(dialog, IDC_CHECK_GREEN_SCREEN_EFFECTS));
        EXPECT_FALSE(Checked(dialog, IDC_CHECK_AUTO_WHITE_BALANCE));
        // Opening sets removeGreen to 40 in the record, whatever the file holds (7 here).
        EXPECT_EQ(m_settings->iRemoveGreen, 40);
    });
    Close(script, dialog);
    EXPECT_EQ(Run(dialog, script), IDOK);
    // The file's values were applied before removeGreen became 40; closing writes nothing.
    EXPECT_EQ(TakeCalls(), (Lines {"SetKeying 0 12 7 0 0 0 0 55 1"}));
    // The camera takes the file's exposure in automatic mode and refuses the brightness and
    // contrast outside its ranges.
    EXPECT_EQ(TakeCameraLog(),
        (Lines {"exposure 76 auto", "zoom 100 manual", "white-balance 2800 manual", "sharpness 0 manual",
            "gain 25 manual", "saturation 0 manual"}));
    // The 40 stays in memory only: no control has saved, so the file still holds 7.
    EXPECT_EQ(FileValue("iRemoveGreen"), "7");
    EXPECT_EQ(m_settings->iBrightness, 150);
}

TEST_F(WebcamSettingsTest, PageStepsAndThumbMovementsApplyAndSaveOnlyThem)
{
    WriteSettingsFile({"iRestoreWhite 50;", "iGain 50;"});
    WebcamSettings dialog;
    Script script;
    Lines afterKeys, fileAtApply;
    std::string fileAfterKeys;
    // The first step discards the opening's apply, so later checks see only what the controls
    // caused.
    script.Then([&] { TakeCalls(); })
        // Arrow keys, Home and End move the thumb only.
        .Then([&] {
            // Right, Right, Left, Right, Right is a net +3, taking the thumb from 50 to 53 without
            // storing it.
            for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Right, Qt::Key_Right})
                PressKey(dialog, key, IDC_SLIDER_SELECT_GREEN_SCREEN);
            PressKey(dialog, Qt::Key_End, IDC_SLIDER_EXPOSURE);
            PressKey(dialog, Qt::Key_Home, IDC_SLIDER_EXPOSURE);
            afterKeys = TakeCalls();
            // Read inside the step and checked after Run. "(none)" for iRemoveGreen shows that
            // nothing was saved yet.
            fileAfterKeys = FileValue("iRestoreWhite") + " " + FileValue("iGain") + " " + FileValue("iRemoveGreen");
            EXPECT_EQ(SliderPos(dialog, IDC_SLIDER_SELECT_GREEN_SCREEN), 53);
            EXPECT_EQ(m_settings->iRestoreWhite, 50);
            EXPECT_EQ(m_settings->iGain, 50);
        })
        // A page step takes the thumb as the keys left it.
        .Then([&] { PressKey(dialog, Qt::Key_PageDown, IDC_SLIDER_SELECT_GREEN_SCREEN); })
        .Then([&] {
            // PageDown from the thumb at 53 adds the page of 20, giving 73. The save writes the
            // whole record, so the 40 for removeGreen now reaches the file as well.
            EXPECT_EQ(m_settings->iRestoreWhite, 73);
            EXPECT_EQ(FileValue("iRestoreWhite"), "73");
            EXPECT_EQ(FileValue("iRemoveGreen"), "40");
            EXPECT_EQ(TakeCalls(), (Lines {"SetKeying 0 73 40 0 0 0 0 0 0"}));
            TakeCameraLog();
        })
        // A click in the channel pages too; a drag applies and saves every movement and its
        // end adds nothing.
        .Then([&] { ClickSliderChannel(dialog, IDC_SLIDER_SELECT_GREEN_SCREEN, -1); })
        .Then([&] { EXPECT_EQ(m_settings->iRestoreWhite, 53); })
        .Then([&] {
            // What the file holds as each movement is applied: the movement before it.
            m_keying->m_onCall = [&](const std::string&) { fileAtApply.push_back(FileValue("iGain")); };
            // Three movements: 10, 20, 35. The hook runs at each apply, before that movement is
            // saved, so it reads 50, then 10, then 20.
            DragSlider(dialog, IDC_SLIDER_EXPOSURE, {10, 20, 35});
            m_keying->m_onCall = nullptr;
        })
        .Then([&] {
            EXPECT_EQ(m_settings->iGain, 35);
            EXPECT_EQ(FileValue("iGain"), "35");
            EXPECT_EQ(fileAtApply, (Lines {"50", "10", "20"}));
            // Four applies: the channel click and the three movements. The drag's end adds none.
            EXPECT_EQ(TakeCalls(), Lines(4, "SetKeying 0 53 40 0 0 0 0 0 0"));
            Lines exposures;
            // Exposure is sent as the percentage of the camera's 0..255, rounded down: 50 gives
            // 127, 10 gives 25, 20 gives 51 and 35 gives 89.
            for (const std::string& line : TakeCameraLog()) {
                // rfind at position 0 tests that the line starts with "exposure".
                if (line.rfind("exposure", 0) == 0)
                    exposures.push_back(line);
            }
            // The page step's apply, then one for each movement.
            EXPECT_EQ(exposures,
                (Lines {"exposure 127 manual", "exposure 25 manual", "exposure 51 manual", "exposure 89 manual"}));
        });
    Close(script, dialog);
    Run(dialog, script);
    // The arrow, Home and End keys applied nothing.
    EXPECT_EQ(afterKeys, Lines {});
    EXPECT_EQ(fileAfterKeys, "50 50 (none)");
}

// A middle click sets the thumb straight to the point: the picture and the file follow the
// thumb with one apply and save, as a drag there would.
TEST_F(WebcamSettingsTest, MiddleClickOnASliderAppliesAndSavesWhereTheThumbLands)
{
    WriteSettingsFile({"iRestoreWhite 50;"});
    WebcamSettings dialog;
    int thumb = -1;
    Lines calls;
    Script script;
    script.Then([&] { TakeCalls(); })
        .Then([&] { MiddleClickSlider(dialog, IDC_SLIDER_SELECT_GREEN_SCREEN, 0.85); })
        .Then([&] {
            thumb = SliderPos(dialog, IDC_SLIDER_SELECT_GREEN_SCREEN);
            calls = TakeCalls();
        });
    Close(script, dialog);
    Run(dialog, script);
    // 0.85 of the way along lands beyond 70. The exact thumb depends on the slider's geometry, so
    // the record, the file and the apply are compared with wherever it landed.
    EXPECT_GT(thumb, 70);
    EXPECT_EQ(m_settings->iRestoreWhite, thumb);
    EXPECT_EQ(FileValue("iRestoreWhite"), std::to_string(thumb));
    EXPECT_EQ(calls, (Lines {"SetKeying 0 " + std::to_string(thumb) + " 40 0 0 0 0 0 0"}));
}

TEST_F(WebcamSettingsTest, EveryWayOfClosingWritesNothingAndTheNextOpeningShowsTheRecordAgain)
{
    struct Case {
        const char* name;
        std::function<void(WebcamSettings&)> close;
        INT_PTR result;
    };
    // Done and Return end with IDOK, Escape and the close box with IDCANCEL, and all four must
    // leave the file as it was.
    const Case cases[] = {
        {"done", [](WebcamSettings& d) { Click(d, IDOK); }, IDOK},
        {"enter", [](WebcamSettings& d) { PressKey(d, Qt::Key_Return, IDC_SLIDER_ZOOM); }, IDOK},
        {"escape", [](WebcamSettings& d) { PressKey(d, Qt::Key_Escape, IDC_SLIDER_ZOOM); }, IDCANCEL},
        {"close box", [](WebcamSettings& d) { PressCloseBox(d); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        // Rewritten for each case, so every case starts from zoom 40 and its own copy of the file.
        WriteSettingsFile({"iZoom 40;"});
        const std::string before = SettingsFile();
        WebcamSettings dialog;
        Script script;
        script.Then([&] {
                  // These keys move the thumb only, so neither the record nor the file changes.
                  PressKey(dialog, Qt::Key_Right, IDC_SLIDER_ZOOM);
                  PressKey(dialog, Qt::Key_End, IDC_SLIDER_ZOOM);
              })
            .Then([&] { c.close(dialog); })
            .WaitFor([] { return ActiveDialog() == nullptr; }, "the dialog to end", 2000);
        EXPECT_EQ(Run(dialog, script), c.result) << c.name;
        EXPECT_EQ(SettingsFile(), before) << c.name;
        EXPECT_EQ(m_settings->iZoom, 40) << c.name;

        // A fresh dialog must show the record's 40, not the thumb the previous dialog left at the
        // end.
        WebcamSettings again;
        Script second;
        int shown = -1;
        second.Then([&] { shown = SliderPos(again, IDC_SLIDER_ZOOM); }).Then([&] { Click(again, IDOK); });
        Run(again, second);
        EXPECT_EQ(shown, 40) << c.name;
    }
}

TEST_F(WebcamSettingsTest, EachSliderCodeOnEachSliderStoresItsOwnField)
{
    WebcamSettings dialog;
    Script script;
    script.Then([&] {
        for (size_t i = 0; i < std::size(kSliders); ++i) {
            const SliderCase& c = kSliders[i];
            CWnd* slider = dialog.GetDlgItem(c.id);
            const auto send = [&](UINT code, int position) {
                dialog.SendMessage(WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position)),
                    reinterpret_cast<LPARAM>(slider));
            };
            // A value distinct for each slider, so a code that stored into another slider's field
            // would show up as the wrong number.
            const LONG track = static_cast<LONG>(10 + i);
            send(TB_THUMBTRACK, static_cast<int>(track));
            EXPECT_EQ((*m_settings).*c.field, track) << c.key;
            EXPECT_EQ(FileValue(c.key), std::to_string(track)) << c.key;
            // The others carry a position that is not taken.
            for (UINT code : {TB_LINEUP, TB_LINEDOWN, TB_THUMBPOSITION, TB_TOP, TB_BOTTOM, TB_ENDTRACK})
                send(code, 99);
            EXPECT_EQ((*m_settings).*c.field, track) << c.key;
            // Page codes read the thumb, not the notification.
            dynamic_cast<CSliderCtrl*>(slider)->SetPos(70);
            send(TB_PAGEUP, 1);
            EXPECT_EQ((*m_settings).*c.field, 70) << c.key;
            dynamic_cast<CSliderCtrl*>(slider)->SetPos(80);
            send(TB_PAGEDOWN, 1);
            EXPECT_EQ((*m_settings).*c.field, 80) << c.key;
            EXPECT_EQ(FileValue(c.key), "80") << c.key;
        }
    });
    Close(script, dialog);
    // The calls were never taken, so the count includes the opening's apply: 1 + 3 × 12 = 37.
    Run(dialog, script);
    // One apply for each accepted code: three per slider.
    EXPECT_EQ(TakeCalls().size(), 1 + 3 * std::size(kSliders));
}

TEST_F(WebcamSettingsTest, CheckBoxesStoreOneOrZeroApplyAndSave)
{
    struct Case {
        int id;
        BYTE CSettings::*field;
        const char* key;
    };
    const Case cases[] = {
        {IDC_CHECK_AUTO_WHITE_BALANCE, &CSettings::iWhiteBalanceAuto, "iWhiteBalanceAuto"},
        {IDC_CHECK_AUTO_EXPOSURE, &CSettings::iGainAuto, "iGainAuto"},
        {IDC_CHECK_GREEN_SCREEN_EFFECTS, &CSettings::bUseGreenScreenEffect, "bUseGreenScreenEffect"},
        {IDC_CHECK_SHOW_SELECTED_AREAS, &CSettings::bShowSelectedAreas, "bShowSelectedAreas"},
        {IDC_CHECK_DENOISE, &CSettings::bDeNoise, "bDeNoise"},
    };
    WebcamSettings dialog;
    Script script;
    Lines keyingOn, cameraOn, keyingOff;
    script.Then([&] {
        // Drops the opening's apply and camera lines, so each list holds only the clicks' effects.
        TakeCalls();
        TakeCameraLog();
        for (const Case& c : cases) {
            Click(dialog, c.id);
            EXPECT_EQ((*m_settings).*c.field, 1) << c.key;
            EXPECT_EQ(FileValue(c.key), "1") << c.key;
        }
        keyingOn = TakeCalls();
        cameraOn = TakeCameraLog();
        for (const Case& c : cases) {
            Click(dialog, c.id);
            EXPECT_EQ((*m_settings).*c.field, 0) << c.key;
            EXPECT_EQ(FileValue(c.key), "0") << c.key;
        }
        keyingOff = TakeCalls();
    });
    Close(script, dialog);
    Run(dialog, script);
    // One keying apply for each of the five check boxes.
    ASSERT_EQ(keyingOn.size(), 5u);
    // useKey, showSelectedAreas and deNoise in turn.
    EXPECT_EQ(keyingOn[2], "SetKeying 0 0 40 0 1 0 0 0 0");
    EXPECT_EQ(keyingOn[3], "SetKeying 0 0 40 0 1 1 0 0 0");
    EXPECT_EQ(keyingOn[4], "SetKeying 0 0 40 0 1 1 0 0 1");
    // With every box cleared again, every flag sent to the keying filter is back at 0.
    EXPECT_EQ(keyingOff.back(), "SetKeying 0 0 40 0 0 0 0 0 0");
    // The automatic modes reach the camera: white balance first, then exposure as well.
    ASSERT_EQ(cameraOn.size(), 5 * 8u);
    EXPECT_EQ(cameraOn[2], "white-balance 2800 auto");
    EXPECT_EQ(cameraOn[8], "exposure 0 auto");
}

TEST_F(WebcamSettingsTest, SetDefaultsTakesTheCameraDefaultsButLeavesTheSharpnessSliderBehind)
{
    // Saturation reports no range and contrast an empty one: those percentages stay.
    UseCamera(
        "name Dialog Camera\nformat RGB24 32 24 30\n"
        "property exposure 0 255 1 51 auto manual\n"
        "property white-balance 2800 6500 10 4650 auto manual\n"
        "property brightness 0 200 1 150 manual\n"
        "property sharpness 0 100 1 30 manual\n"
        "property contrast 60 60 1 60 manual\n");
    WriteSettingsFile({"iGain 90;", "iBrightness 90;", "iWhiteBalance 90;", "iSat 90;", "iContrast 90;",
        "iSharpness 90;", "iZoom 90;", "iRestoreWhite 90;", "bUseGreenScreenEffect 1;"});
    WebcamSettings dialog;
    Script script;
    script.Then([&] { Click(dialog, IDC_BUTTON_SET_DEFAULTS); })
        .Then([&] {
            const CSettings& s = *m_settings;
            EXPECT_EQ(std::vector<LONG>({s.iGain, s.iBrightness, s.iWhiteBalance, s.iSat, s.iContrast, s.iSharpness}),
                std::vector<LONG>({20, 75, 50, 90, 90, 30}));
            // Zoom and the green-screen selection are not camera defaults and keep 90.
            EXPECT_EQ(s.iZoom, 90);
            EXPECT_EQ(s.iRestoreWhite, 90);
            EXPECT_FALSE(s.bUseDeviceDefaults);
            EXPECT_EQ(SliderPos(dialog, IDC_SLIDER_EXPOSURE), 20);
            EXPECT_EQ(SliderPos(dialog, IDC_SLIDER_BRIGHTNESS), 75);
            EXPECT_EQ(SliderPos(dialog, IDC_SLIDER_WHITE_BALANCE), 50);
            EXPECT_EQ(SliderPos(dialog, IDC_SLIDER_SATURATION), 90);
            EXPECT_EQ(SliderPos(dialog, IDC_SLIDER_CONTRAST), 90);
            // The record and the file hold 30 while the sharpness thumb still shows 90.
            EXPECT_EQ(SliderPos(dialog, IDC_SLIDER_SHARPNESS), 90) << "not refreshed";
            EXPECT_EQ(FileValue("iGain"), "20");
            EXPECT_EQ(FileValue("iSharpness"), "30");
            EXPECT_EQ(FileValue("iContrast"), "90");
        })
        // The sharpness slider's next change writes its own position back.
        .Then([&] { PressKey(dialog, Qt::Key_PageDown, IDC_SLIDER_SHARPNESS); })
        .Then([&] { EXPECT_EQ(m_settings->iSharpness, 100); });
    Close(script, dialog);
    // Clears the log before Run, so it holds only this dialog's lines.
    TakeCameraLog();
    Run(dialog, script);
    const Lines camera = TakeCameraLog();
    ASSERT_GE(camera.size(), 9u);
    // The opening's apply, then the defaults' (exposure, white balance, brightness, sharpness,
    // contrast: the camera has no other property).
    EXPECT_EQ(Lines(camera.begin() + 5, camera.begin() + 9),
        (Lines {"exposure 51 manual", "white-balance 4650 manual", "brightness 150 manual", "sharpness 30 manual"}));
}

// Stands in for the real waits: it adds up the milliseconds asked for, returns at once, and calls
// the hook so the test can look at the dialog in the middle of the setup.
class RecordingClock final : public SetupClock {
public:
    void Sleep(int milliseconds) override
    {
        m_total += milliseconds;
        if (m_onSleep)
            m_onSleep();
    }
    long m_total = 0;
    std::function<void()> m_onSleep;
};

// While the setup runs the dialog is disabled under the busy cursor; both are undone before the
// completion box, with the focus back on the button, also when the graph has no keying filter
// and the setup ends at once.
TEST_F(WebcamSettingsTest, AutoSetupRunsUnderTheBusyCursorInADisabledDialog)
{
    const CWinApp app;
    CSettings& s = *m_settings;
    RecordingClock clock;
    // Every wait of the setup goes through this clock.
    m_render->m_pSetupClock = &clock;
    for (const bool withKeyingFilter : {true, false}) {
        if (withKeyingFilter) {
            // The fake measurement's red is 210 from white balance 25 on and 200 below it; blue is
            // always 200.
            m_keying = FakeKeyingFilter::Create([&s]() -> std::optional<FakeMeasurement> {
                return FakeMeasurement {4000, s.iWhiteBalance >= 25 ? 210 : 200, 200};
            });
            m_render->m_pKeyingFilter = ComPtr<IBaseFilter>::AddRef(m_keying.Get());
        } else {
            m_render->m_pKeyingFilter = nullptr;
        }
        WebcamSettings dialog;
        int busySleeps = 0, idleSleeps = 0;
        // Sorts each wait by whether the busy cursor and the disabled dialog are both in place at
        // that moment.
        clock.m_onSleep = [&] {
            const QCursor* cursor = QApplication::overrideCursor();
            const bool busy
                = cursor != nullptr && cursor->shape() == Qt::WaitCursor && !dialog.IsWindowEnabled();
            ++(busy ? busySleeps : idleSleeps);
            // The picture is taken once, at the first busy wait.
            if (busySleeps == 1)
                WritePng(dialog, std::filesystem::path(TW_PICTURE_FOLDER) / "webcam_settings_auto_setup.png");
        };
        bool restored = false;
        Script script;
        // Return on the focused button starts the setup, which also requires the focus to be on
        // that button.
        script.Then([&] { PressKey(dialog, Qt::Key_Return, IDC_BUTTON_AUTO_SETUP); })
            .WaitFor([] { return ActiveMessageBox().has_value(); }, "the completion box", 30000)
            .Then([&] {
                const QWidget* button = dialog.GetDlgItem(IDC_BUTTON_AUTO_SETUP)->Widget();
                // Checked while the completion box is shown, so the cursor, the enabled state and
                // the focus must be restored before the box appears.
                restored = QApplication::overrideCursor() == nullptr && dialog.IsWindowEnabled()
                    && dialog.Widget()->focusWidget() == button;
                AnswerMessageBox(IDOK);
            });
        Close(script, dialog);
        Run(dialog, script);
        clock.m_onSleep = nullptr;
        EXPECT_TRUE(restored) << withKeyingFilter;
        // No wait may happen outside the busy state.
        EXPECT_EQ(idleSleeps, 0) << withKeyingFilter;
        EXPECT_EQ(busySleeps > 0, withKeyingFilter);
    }
}

TEST_F(WebcamSettingsTest, AutoSetupStartsFromTheDefaultsAndReportsOnlyAtItsEndWithOk)
{
    struct Case {
        const char* name;
        Lines automaticModes;
        int measurements;
        std::vector<LONG> results; // exposure, brightness, contrast, white balance
    };
    // In automatic modes exposure and white balance are not swept: they keep the camera's
    // defaults (128 of 0..255 and 4600 of 2800..6500) that the setup starts from.
    const Case cases[] = {
        {"manual", {}, 66, {35, 60, 45, 25}},
        {"automatic", {"iGainAuto 1;", "iWhiteBalanceAuto 1;"}, 40, {50, 60, 45, 48}},
    };
    const CWinApp app;
    CSettings& s = *m_settings;
    RecordingClock clock;
    m_render->m_pSetupClock = &clock;
    for (const Case& c : cases) {
        // Each sweep's entropy peaks at its own step; red exceeds blue by more than 5 from 25 on.
        m_keying = FakeKeyingFilter::Create([&s]() -> std::optional<FakeMeasurement> {
            // Entropy loses 10 for each step away from gain 35, brightness 60 and contrast 45; for
            // example gain 30 with the others on target gives 4950. So the sweeps settle on 35, 60
            // and 45, and white balance on 25, the first value where red exceeds blue by 10.
            return FakeMeasurement {5000 - 10 * std::abs(static_cast<int>(s.iGain) - 35)
                    - 10 * std::abs(static_cast<int>(s.iBrightness) - 60)
                    - 10 * std::abs(static_cast<int>(s.iContrast) - 45),
                s.iWhiteBalance >= 25 ? 210 : 200, 200};
        });
        m_render->m_pKeyingFilter = ComPtr<IBaseFilter>::AddRef(m_keying.Get());
        Lines file {"iGain 90;", "iBrightness 90;", "iContrast 90;", "iWhiteBalance 90;", "bShowMessage 1;",
            "bUseGreenScreenEffect 1;", "sMessageText On air;"};
        file.insert(file.end(), c.automaticModes.begin(), c.automaticModes.end());
        WriteSettingsFile(file);
        clock.m_total = 0;

        WebcamSettings dialog;
        Script script;
        std::optional<ShownMessageBox> box;
        script.Then([&] { Click(dialog, IDC_BUTTON_AUTO_SETUP); })
            .WaitFor([] { return ActiveMessageBox().has_value(); }, "the completion box", 30000)
            .Then([&] {
                // The whole setup lies behind the box: every sweep measured, the results
                // applied, shown and saved, keying and message restored.
                box = ActiveMessageBox();
                // Read when the box appears: the manual case takes 66 measurements, the automatic
                // case 26 fewer because exposure and white balance are not swept. Their defaults
                // give 128 of 0..255 = 50 and 1800 of 3700 = 48.
                EXPECT_EQ(m_keying->m_measurementsStarted, c.measurements) << c.name;
                EXPECT_GT(clock.m_total, 0) << c.name;
                EXPECT_EQ(std::vector<LONG>({s.iGain, s.iBrightness, s.iContrast, s.iWhiteBalance}), c.results)
                    << c.name;
                EXPECT_EQ(std::vector<int>({SliderPos(dialog, IDC_SLIDER_EXPOSURE),
                              SliderPos(dialog, IDC_SLIDER_BRIGHTNESS), SliderPos(dialog, IDC_SLIDER_CONTRAST),
                              SliderPos(dialog, IDC_SLIDER_WHITE_BALANCE)}),
                    std::vector<int>(c.results.begin(), c.results.end()))
                    << c.name;
                EXPECT_TRUE(Checked(dialog, IDC_CHECK_GREEN_SCREEN_EFFECTS)) << c.name;
                EXPECT_EQ(Checked(dialog, IDC_CHECK_AUTO_WHITE_BALANCE), !c.automaticModes.empty()) << c.name;
                EXPECT_EQ(FileValue("iGain") + " " + FileValue("iBrightness") + " " + FileValue("iContrast") + " "
                        + FileValue("iWhiteBalance"),
                    std::to_string(c.results[0]) + " " + std::to_string(c.results[1]) + " "
                        + std::to_string(c.results[2]) + " " + std::to_string(c.results[3]))
                    << c.name;
                EXPECT_EQ(FileValue("bUseGreenScreenEffect") + FileValue("bShowMessage"), "11") << c.name;
                AnswerMessageBox(IDOK);
            })
            .WaitFor([] { return !ActiveMessageBox().has_value(); }, "the box to close");
        Close(script, dialog);
        Run(dialog, script);
        ASSERT_TRUE(box.has_value()) << c.name;
        EXPECT_EQ(box->text, L"Finshed Auto Setup");
        EXPECT_EQ(box->caption, std::wstring(app.m_pszAppName));
        // A warning box with one button, captioned with the application's name.
        EXPECT_EQ(box->icon, QMessageBox::Warning);
        EXPECT_EQ(box->buttons, 1);
    }
}

} // namespace
} // namespace testapp
