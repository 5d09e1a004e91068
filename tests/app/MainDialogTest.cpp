// The main dialog on test cameras and the real kit: start-up, the ways out, the commands and
// their failures, on real settings files in a temporary Documents folder.
#include "tests/app/MainDialogEnvironment.h"
#include "app/WebcamSettings.h"
#include "platform/capture/TestCamera.h"
#include "platform/user/MessageBoxPresenter.h"
#include "tests/app/FakeKeyingFilter.h"
#include "tests/support/filters/CaptureDevice.h"
#include "kit/FrameChannelReader.h"
#include "kit/KitClasses.h"
#include "kit/KitDevices.h"
#include "tests/kit/KitProcesses.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/wait.h>

using namespace mfc::test;

namespace testapp {
namespace {

constexpr const char* kStudio = "name Studio Camera\n"
                                "format YUY2 160 120 30\n"
                                "format YUY2 3840 2160 5\n"
                                "format YUY2 64 48 30\n";
constexpr const char* kSecond = "name Second Camera\n"
                                "format YUY2 96 72 30\n";

const std::wstring kStudioSizes[] = {L"  160W,  120H", L"  64W,  48H"};

class MainDialogTest : public MainDialogEnvironment {
protected:
    CPellixDemoDlg& Dialog() { return *m_dialog; }
    // Ends the running dialog with the default button.
    void Exit(Script& script)
    {
        script.Then([this] { Click(Dialog(), IDOK); });
    }
    void Started(Script& script)
    {
        script.WaitFor([] { return ActiveDialog() != nullptr; }, "dialog 102");
    }
    bool Running() { return Dialog().m_dsRender.m_pMediaControl && Dialog().m_dsRender.m_pKeyingFilter; }
};

// Polls a probe process; true once it has ended, with its exit code.
bool ProbeEnded(kittest::Probe& probe, int& code)
{
    int status = 0;
    if (waitpid(probe.pid, &status, WNOHANG) != probe.pid)
        return false;
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    close(probe.output);
    return true;
}

TEST_F(MainDialogTest, StartsTheVirtualCameraOnTemplate102AndAnotherProgramReceivesKeyedFrames)
{
    InstallCamera("studio.txt", kStudio);
    WriteSettings(L"WebcamDefaultSettings", L"", L"", [](CSettings& settings) {
        settings.bUseGreenScreenEffect = 1;
        settings.iRemoveGreen = 40;
        settings.iRestoreWhite = 50;
        settings.iBackgroundZoom = settings.iBackgroundUpDown = settings.iBackgroundRightLeft = 100;
    });
    const std::filesystem::path frameFile = Root() / "frame.bin";
    std::vector<std::string> differences;
    std::vector<std::wstring> webcams, sizes;
    kittest::Probe probe;
    int probeCode = -2;
    Script script;
    Started(script);
    script
        .Then([&] {
            differences = CompareWithTemplate(Dialog());
            EXPECT_TRUE(WritePng(Dialog(), std::filesystem::path(TW_PICTURE_FOLDER) / "main_dialog_102.png"));
            webcams = Items(Dialog().m_comboWebcam);
            sizes = Items(Dialog().m_comboOutputFormat);
            EXPECT_TRUE(Running());
            EXPECT_EQ(Dialog().m_dsRender.m_nOutputWidth, 160);
            EXPECT_EQ(Dialog().m_dsRender.m_nOutputHeight, 120);
            EXPECT_FALSE(Dialog().m_btnOpenPreview.IsWindowEnabled());
            EXPECT_TRUE(Dialog().m_btnClosePreview.IsWindowEnabled());
            probe = kittest::StartProbe({"graph", "3", frameFile.string()});
        })
        .WaitFor([&] { return ProbeEnded(probe, probeCode); }, "the reader in another process", 30000);
    Exit(script);
    EXPECT_EQ(RunDialog(script), IDOK);
    EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
    EXPECT_EQ(webcams, std::vector<std::wstring> {L"Studio Camera"});
    // 3840 pixels wide is left out.
    EXPECT_EQ(sizes, std::vector<std::wstring>(std::begin(kStudioSizes), std::end(kStudioSizes)));
    EXPECT_TRUE(BoxTexts().empty());

    // The reader saw the told size, and the green screen keyed away.
    ASSERT_EQ(probeCode, 0);
    std::ifstream in(frameFile, std::ios::binary);
    int width = 0, height = 0;
    in >> width >> height;
    in.get();
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), size_t(160 * 120 * 3));
    size_t green = 0;
    for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
        const int b = static_cast<unsigned char>(bytes[i]), g = static_cast<unsigned char>(bytes[i + 1]),
                  r = static_cast<unsigned char>(bytes[i + 2]);
        green += g > r + 60 && g > b + 60;
    }
    EXPECT_LT(green, bytes.size() / 3 / 20);

    // The default file records the webcam; the way out released everything.
    EXPECT_EQ(SettingsValue(L"WebcamDefaultSettings", "sWebcamName"), "Studio Camera");
    EXPECT_FALSE(Dialog().m_dsRender.m_pGraph);
    EXPECT_FALSE(Dialog().m_pPellixControl);
    EXPECT_FALSE(Dialog().m_devices.m_webcams.at(0));
}

TEST_F(MainDialogTest, EveryWayOutEndsTheDialogAndReleasesEverything)
{
    InstallCamera("studio.txt", kStudio);
    const struct {
        const char* name;
        std::function<void(CPellixDemoDlg&)> act;
        INT_PTR result;
    } ways[] = {
        {"stop and exit", [](CPellixDemoDlg& d) { Click(d, IDOK); }, IDOK},
        {"enter", [](CPellixDemoDlg& d) { PressKey(d, Qt::Key_Return, IDC_COMBO_WEBCAM); }, IDOK},
        {"escape", [](CPellixDemoDlg& d) { PressKey(d, Qt::Key_Escape); }, IDCANCEL},
        {"close box", [](CPellixDemoDlg& d) { PressCloseBox(d); }, IDCANCEL},
        {"system menu close", [](CPellixDemoDlg& d) { ChooseSystemMenuItem(d, SC_CLOSE); }, IDCANCEL},
    };
    for (const auto& way : ways) {
        Script script;
        Started(script);
        script.Then([&] { way.act(Dialog()); });
        EXPECT_EQ(RunDialog(script), way.result) << way.name;
        EXPECT_FALSE(Dialog().m_dsRender.m_pGraph) << way.name;
        EXPECT_FALSE(Dialog().m_pRenderer) << way.name;
        EXPECT_EQ(Dialog().m_gdiplusToken, 0u) << way.name;
    }

    // The application object runs the dialog and ends the program without an event loop.
    Script script;
    Started(script);
    script.Then([] { Click(*ActiveDialog(), IDOK); });
    script.Start();
    EXPECT_FALSE(m_app->InitInstance());
    CoUninitialize();
    EXPECT_EQ(script.Failure(), "");
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
}

// Tab to "Webcam and Green Screen Settings" and Enter opens that dialog; the program goes on
// until Enter reaches "Stop the Virtual Camera and Exit".
TEST_F(MainDialogTest, EnterPressesTheFocusedButtonAndExitsOnlyFromTheStopButton)
{
    InstallCamera("studio.txt", kStudio);
    bool settingsOpened = false;
    bool stillRunning = false;
    Script script;
    Started(script);
    script.Then([&] { PressKey(Dialog(), Qt::Key_Return, IDC_BUTTON_WEBCAM_SETTINGS); })
        .WaitFor(
            [] { return dynamic_cast<WebcamSettings*>(ActiveDialog()) != nullptr; }, "the webcam settings")
        .Then([&] {
            settingsOpened = true;
            PressKey(*ActiveDialog(), Qt::Key_Escape);
        })
        .WaitFor([&] { return ActiveDialog() == &Dialog(); }, "the main dialog again")
        .Then([&] { stillRunning = Running(); })
        .Then([&] { PressKey(Dialog(), Qt::Key_Return, IDOK); });
    EXPECT_EQ(RunDialog(script), IDOK);
    EXPECT_TRUE(settingsOpened);
    EXPECT_TRUE(stillRunning);
}

TEST_F(MainDialogTest, StartUpSelectsTheSavedWebcamAndSize)
{
    InstallCamera("studio.txt", kStudio);
    const struct {
        const char* name;
        std::optional<std::wstring> savedWebcam; // nullopt: no settings file at all
        std::wstring savedSize;
        std::wstring selectedWebcam;
        int selectedSize;
    } cases[] = {
        {"first start", std::nullopt, L"", L"Studio Camera", 0},
        {"saved webcam gone", L"Gone Camera", L"", L"Studio Camera", 0},
        {"letter case", L"STUDIO camera", L"  64w,  48h", L"Studio Camera", 1},
        {"saved size missing", L"Studio Camera", L"  1W,  1H", L"Studio Camera", 0},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(SettingsFolder());
        std::filesystem::create_directories(SettingsFolder());
        if (c.savedWebcam)
            WriteSettings(L"WebcamDefaultSettings", *c.savedWebcam, c.savedSize);
        std::wstring webcam;
        int sizeItem = -1;
        int outputWidth = 0;
        Script script;
        Started(script);
        script.Then([&] {
            CString text;
            Dialog().m_comboWebcam.GetLBText(Dialog().m_comboWebcam.GetCurSel(), text);
            webcam = text.Str();
            sizeItem = Dialog().m_comboOutputFormat.GetCurSel();
            outputWidth = Dialog().m_dsRender.m_nOutputWidth;
        });
        Exit(script);
        RunDialog(script);
        EXPECT_EQ(webcam, c.selectedWebcam) << c.name;
        EXPECT_EQ(Dialog().m_settings.sWebcamName, c.selectedWebcam) << c.name;
        EXPECT_EQ(sizeItem, c.selectedSize) << c.name;
        EXPECT_GT(outputWidth, 0) << c.name;
        // The default file names the selected webcam in its own letter case.
        const std::wstring saved = c.selectedWebcam;
        EXPECT_EQ(SettingsValue(L"WebcamDefaultSettings", "sWebcamName"), std::string(saved.begin(), saved.end())) << c.name;
        // The saved size text stays until the user picks a size.
        EXPECT_EQ(Dialog().m_settings.sWebcamResolution, c.savedSize) << c.name;
        EXPECT_TRUE(BoxTexts().empty()) << c.name;
    }
}

// Two webcams of one model bear the saved name: the search for it starts after item 0, so the
// other one is selected, and the graph is built with it.
TEST_F(MainDialogTest, OfTwoWebcamsBearingTheSavedNameTheOneAfterItem0IsSelected)
{
    InstallCamera("studio-a.txt", "name Studio Camera\nformat YUY2 160 120 30\n");
    InstallCamera("studio-b.txt", "name Studio Camera\nformat YUY2 96 72 30\n");
    WriteSettings(L"WebcamDefaultSettings", L"Studio Camera", L"");
    int items = 0, selected = -1;
    LONG builtWidth = 0, secondWidth = -1;
    Script script;
    Started(script);
    script.Then([&] {
        items = Dialog().m_comboWebcam.GetCount();
        selected = Dialog().m_comboWebcam.GetCurSel();
        builtWidth = Dialog().m_dsRender.m_aFormatWidths[0];
        const auto* second
            = static_cast<CDeviceEnumerator::CDevice*>(Dialog().m_comboWebcam.GetItemDataPtr(1));
        if (second)
            secondWidth = testfilters::FirstCaptureWidth(second->m_pMoniker.Get());
    });
    Exit(script);
    RunDialog(script);
    EXPECT_EQ(items, 2);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(builtWidth, secondWidth);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(MainDialogTest, CommandsSwitchPreviewMirrorSizeAndWebcam)
{
    InstallCamera("studio.txt", kStudio);
    InstallCamera("second.txt", kSecond);
    WriteSettings(L"WebcamDefaultSettings", L"Studio Camera", L"");
    IGraphBuilder* graphBefore = nullptr;
    ComPtr<IBaseFilter> realKeying;
    const ComPtr<FakeKeyingFilter> recording = FakeKeyingFilter::Create();
    std::vector<std::vector<std::string>> openings;
    Script script;
    Started(script);
    script
        .Then([&] {
            // Mirror: the kit and the file, the graph untouched.
            graphBefore = Dialog().m_dsRender.m_pGraph.Get();
            Click(Dialog(), IDC_CHECK_MIRROR);
            EXPECT_EQ(Dialog().m_dsRender.m_pGraph.Get(), graphBefore);
            EXPECT_EQ(Dialog().m_settings.bMirror, 1);
            EXPECT_EQ(SettingsValue(L"Studio Camera", "bMirror"), "1");

            // The window menu's About item: every command from 0x0010 to 0x001F.
            EXPECT_TRUE(ChooseSystemMenuItem(Dialog(), IDM_ABOUTBOX));
        })
        .Then([&] {
            EXPECT_EQ(ActiveDialog()->Template()->id, 100u);
            Click(*ActiveDialog(), IDOK);
        })
        .Then([&] { Dialog().SendMessage(WM_SYSCOMMAND, 0x001F, 0); })
        .Then([&] {
            EXPECT_EQ(ActiveDialog()->Template()->id, 100u);
            PressKey(*ActiveDialog(), Qt::Key_Escape);
        })
        .Then([&] {
            EXPECT_EQ(ActiveDialog(), &Dialog());
            // The preview buttons enable each other and rebuild the graph.
            Click(Dialog(), IDC_BUTTON_CLOSE_PREVIEW);
            EXPECT_EQ(Dialog().m_settings.bPreviewOpen, 0);
            EXPECT_TRUE(Dialog().m_btnOpenPreview.IsWindowEnabled());
            EXPECT_FALSE(Dialog().m_btnClosePreview.IsWindowEnabled());
            EXPECT_TRUE(Running());
            Click(Dialog(), IDC_BUTTON_OPEN_PREVIEW);
            EXPECT_EQ(Dialog().m_settings.bPreviewOpen, 1);
            EXPECT_FALSE(Dialog().m_btnOpenPreview.IsWindowEnabled());
            EXPECT_TRUE(Dialog().m_btnClosePreview.IsWindowEnabled());

        })
        // Each settings button opens its dialog on the running graph; only Background Settings
        // has the background and the message sent again, by the dialog's opening, through a
        // keying filter that records what it receives.
        .Then([&] {
            realKeying = Dialog().m_dsRender.m_pKeyingFilter;
            Dialog().m_dsRender.m_pKeyingFilter = ComPtr<IBaseFilter>::AddRef(recording.Get());
            Click(Dialog(), IDC_BUTTON_WEBCAM_SETTINGS);
        })
        .Then([&] {
            EXPECT_EQ(ActiveDialog()->Template()->id, 130u);
            openings.push_back(std::exchange(recording->m_calls, {}));
            Click(*ActiveDialog(), IDOK);
        })
        .Then([&] { Click(Dialog(), IDC_BUTTON_BACKGROUND_SETTINGS); })
        .Then([&] {
            EXPECT_EQ(ActiveDialog()->Template()->id, 134u);
            openings.push_back(std::exchange(recording->m_calls, {}));
            Click(*ActiveDialog(), IDOK);
        })
        .Then([&] { Click(Dialog(), IDC_BUTTON_MESSAGE_SETTINGS); })
        .Then([&] {
            EXPECT_EQ(ActiveDialog()->Template()->id, 132u);
            openings.push_back(std::exchange(recording->m_calls, {}));
            Click(*ActiveDialog(), IDCANCEL);
        })
        .Then([&] {
            Dialog().m_dsRender.m_pKeyingFilter = realKeying;
            ASSERT_EQ(openings.size(), 3u);
            const auto kinds = [](const std::vector<std::string>& calls) {
                std::vector<std::string> kinds;
                for (const std::string& call : calls)
                    kinds.push_back(call.substr(0, call.find(' ')));
                return kinds;
            };
            using Kinds = std::vector<std::string>;
            EXPECT_EQ(kinds(openings[0]), Kinds {"SetKeying"});
            EXPECT_EQ(kinds(openings[1]), (Kinds {"SetBackground", "SetMessage", "SetKeying"}));
            EXPECT_EQ(kinds(openings[2]), Kinds {"SetKeying"});
            EXPECT_EQ(ActiveDialog(), &Dialog());
            EXPECT_TRUE(Running());

            // Another size: saved in the webcam's own file, the camera restarted at it.
            SelectItem(Dialog(), IDC_COMBO_OUTPUT_FORMAT, 1);
            EXPECT_EQ(SettingsValue(L"Studio Camera", "sWebcamResolution"), "  64W,  48H");
            EXPECT_EQ(Dialog().m_dsRender.m_nOutputWidth, 64);
            EXPECT_TRUE(Running());

            // A webcam never used: it starts from the settings in effect, and the default file
            // names it.
            SelectItem(Dialog(), IDC_COMBO_WEBCAM, Dialog().m_comboWebcam.FindStringExact(-1, L"Second Camera"));
            EXPECT_EQ(SettingsValue(L"WebcamDefaultSettings", "sWebcamName"), "Second Camera");
            EXPECT_EQ(SettingsValue(L"WebcamDefaultSettings", "bMirror"), "1");
            EXPECT_EQ(Dialog().m_settings.bMirror, 1);
            EXPECT_EQ(Items(Dialog().m_comboOutputFormat), std::vector<std::wstring> {L"  96W,  72H"});
            EXPECT_EQ(Dialog().m_dsRender.m_nOutputWidth, 96);
            EXPECT_TRUE(Running());
        });
    Exit(script);
    RunDialog(script);
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
}

TEST_F(MainDialogTest, AFailedWebcamSilencesTheButtonsUntilAWorkingOneIsChosen)
{
    InstallCamera("studio.txt", kStudio);
    InstallCamera("busy.txt", "name Busy Camera\nin-use yes\nformat YUY2 64 48 30\n");
    InstallCamera("broken.txt", "name Broken Camera\nformat YUY2 64 48 30\n");
    WriteSettings(L"WebcamDefaultSettings", L"Studio Camera", L"");
    Script script;
    Started(script);
    script.Then([&] {
        // A camera another program holds: the graph is built but does not run; the flags stay clear.
        const int busy = Dialog().m_comboWebcam.FindStringExact(-1, L"Busy Camera");
        SelectItem(Dialog(), IDC_COMBO_WEBCAM, busy);
        EXPECT_EQ(BoxTexts().back(),
            L"Webcan is in use. Close other applications that are using this webcam or choose another webcam.");
        EXPECT_FALSE(Dialog().m_bWebcamFailed || Dialog().m_bNoOutputSizes);

        // A camera that cannot be opened: both flags; the size list keeps the previous items.
        const std::vector<std::wstring> sizesBefore = Items(Dialog().m_comboOutputFormat);
        std::filesystem::remove(Root() / "broken.txt");
        const int broken = Dialog().m_comboWebcam.FindStringExact(-1, L"Broken Camera");
        SelectItem(Dialog(), IDC_COMBO_WEBCAM, broken);
        EXPECT_EQ(BoxTexts().back(), L"Could not open selected webcam, please choose another webcam.");
        EXPECT_TRUE(Dialog().m_bWebcamFailed && Dialog().m_bNoOutputSizes);
        EXPECT_EQ(Items(Dialog().m_comboOutputFormat), sizesBefore);

        // The settings and preview buttons do nothing now.
        const size_t boxes = BoxTexts().size();
        Dialog().m_settings.bBackgroundChanged = 0;
        Click(Dialog(), IDC_BUTTON_BACKGROUND_SETTINGS);
        Click(Dialog(), IDC_BUTTON_CLOSE_PREVIEW);
        EXPECT_EQ(Dialog().m_settings.bBackgroundChanged, 0);
        EXPECT_EQ(Dialog().m_settings.bPreviewOpen, 1);
        EXPECT_TRUE(Dialog().m_btnClosePreview.IsWindowEnabled());
        // A size chosen now is saved and leaves the camera stopped.
        SelectItem(Dialog(), IDC_COMBO_OUTPUT_FORMAT, 0);
        EXPECT_EQ(SettingsValue(L"Broken Camera", "sWebcamResolution"), "  64W,  48H");
        EXPECT_FALSE(Dialog().m_dsRender.m_pGraph);
        EXPECT_EQ(BoxTexts().size(), boxes);

        // A working webcam brings everything back.
        SelectItem(Dialog(), IDC_COMBO_WEBCAM, Dialog().m_comboWebcam.FindStringExact(-1, L"Studio Camera"));
        EXPECT_FALSE(Dialog().m_bWebcamFailed || Dialog().m_bNoOutputSizes);
        EXPECT_TRUE(Running());
        Click(Dialog(), IDC_BUTTON_CLOSE_PREVIEW);
        EXPECT_EQ(Dialog().m_settings.bPreviewOpen, 0);
    });
    Exit(script);
    RunDialog(script);
}

// A webcam whose start is not complete when the graph runs (Run gives S_FALSE) is not one in
// use: no box, the graph runs and the settings reach the camera.
TEST_F(MainDialogTest, AWebcamStillStartingRunsWithoutABox)
{
    InstallCamera("slow.txt",
        "name Slow Camera\nstill-starting yes\nformat YUY2 64 48 30\nproperty brightness 0 255 1 128 manual\n");
    WriteSettings(L"WebcamDefaultSettings", L"Slow Camera", L"", [](CSettings& s) { s.iBrightness = 25; });
    OAFilterState state = State_Stopped;
    Script script;
    Started(script);
    script.Then([&] {
        ASSERT_TRUE(Dialog().m_dsRender.m_pMediaControl);
        Dialog().m_dsRender.m_pMediaControl->GetState(0, &state);
        EXPECT_FALSE(Dialog().m_bWebcamFailed || Dialog().m_bNoOutputSizes);
    });
    Exit(script);
    RunDialog(script);
    EXPECT_EQ(state, State_Running);
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
    std::ifstream log(platform::TestCamera::LogPath(Root() / "slow.txt"));
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("brightness"), std::string::npos) << logged;
}

TEST_F(MainDialogTest, WebcamsWithoutUsableSizes)
{
    InstallCamera("studio.txt", kStudio);
    InstallCamera("huge.txt", "name Huge Camera\nformat YUY2 3840 2160 5\n");
    InstallCamera("blank.txt", "name Blank Camera\n");
    InstallCamera("edge.txt", "name Edge Camera\nformat YUY2 3000 2000 5\nformat YUY2 2998 2000 5\n");
    WriteSettings(L"WebcamDefaultSettings", L"Studio Camera", L"");
    const auto select = [this](const wchar_t* webcam) {
        SelectItem(Dialog(), IDC_COMBO_WEBCAM, Dialog().m_comboWebcam.FindStringExact(-1, webcam));
    };
    Script script;
    Started(script);
    script.Then([&] {
        // Only 3000 pixels and wider: an empty list, the camera stopped, no box.
        select(L"Huge Camera");
        EXPECT_EQ(Dialog().m_comboOutputFormat.GetCount(), 0);
        EXPECT_FALSE(Dialog().m_dsRender.m_pGraph);
        EXPECT_TRUE(BoxTexts().empty());
        // No settings dialog opens on a closed graph.
        Click(Dialog(), IDC_BUTTON_WEBCAM_SETTINGS);
        EXPECT_EQ(ActiveDialog(), &Dialog());
        Click(Dialog(), IDC_BUTTON_CLOSE_PREVIEW);
        EXPECT_FALSE(Dialog().m_dsRender.m_pGraph);

        // No size at all: the box, and the buttons silenced until another webcam is chosen.
        select(L"Blank Camera");
        EXPECT_EQ(BoxTexts(),
            std::vector<std::wstring> {L"Selected webcam does not report any output sizes, please choose another webcam."});
        EXPECT_TRUE(Dialog().m_bNoOutputSizes);
        EXPECT_FALSE(Dialog().m_bWebcamFailed);
        EXPECT_EQ(Dialog().m_comboOutputFormat.GetCount(), 0);
        for (int id : {IDC_BUTTON_WEBCAM_SETTINGS, IDC_BUTTON_BACKGROUND_SETTINGS, IDC_BUTTON_MESSAGE_SETTINGS}) {
            Click(Dialog(), id);
            EXPECT_EQ(ActiveDialog(), &Dialog()) << id;
        }

        // Widths below 3000 are listed; a webcam with a size to offer clears the flags and runs.
        select(L"Edge Camera");
        EXPECT_EQ(Items(Dialog().m_comboOutputFormat), std::vector<std::wstring> {L"  2998W,  2000H"});
        EXPECT_FALSE(Dialog().m_bWebcamFailed || Dialog().m_bNoOutputSizes);
        EXPECT_TRUE(Running());
        EXPECT_EQ(BoxTexts().size(), 1u);
    });
    Exit(script);
    RunDialog(script);
}

// The process ends, so the test runs in a child process of its own; the box reports, as it
// is shown, what the settings folder holds.
TEST_F(MainDialogTest, NoWebcamEndsTheProgramWithTheBoxAndWritesNoFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            m_boxes.reset();
            platform::SetMessageBoxHook([this](HWND, const std::wstring& text, const std::wstring& caption, UINT type) {
                const auto files = std::distance(std::filesystem::directory_iterator(SettingsFolder()), {});
                std::fprintf(stderr, "%ls|%ls|%u|files %d\n", caption.c_str(), text.c_str(), type, int(files));
                return IDOK;
            });
            Script script;
            RunDialog(script);
        },
        ::testing::ExitedWithCode(0),
        "Error\\|No Webcams Detected, program will stop\\. Please connect a Webcam and restart program\\.\\|16\\|files 0");
}

// The keying filter's box for a background that cannot be loaded is shown on the
// user-interface thread while the streaming thread waits; a stop while it is up does not hang.
TEST_F(MainDialogTest, BackgroundBoxShowsOnTheUserInterfaceThread)
{
    InstallCamera("studio.txt", kStudio);
    WriteSettings(L"WebcamDefaultSettings", L"Studio Camera", L"");
    std::filesystem::remove(DefaultBackground());
    m_boxes.reset();
    std::optional<ShownMessageBox> shown;
    Script script;
    Started(script);
    kit::FrameChannelReader reader(kit::DeviceChannelName(kVirtualCameraName));
    uint64_t sequence = 0;
    const auto newestFrame = [&] { return reader.ReadNewest(0, [](const uint8_t*, uint32_t, uint32_t) { }); };
    // A frame of the camera, not the kit's one-coloured idle picture, newer than sequence.
    const auto cameraFrameSince = [&](uint64_t since) {
        bool camera = false;
        reader.ReadNewest(since, [&](const uint8_t* frame, uint32_t w, uint32_t h) {
            camera = std::memcmp(frame, frame + (size_t(w) * h / 2) * 3, 3) != 0;
        });
        return camera;
    };
    script.WaitFor([] { return ActiveMessageBox().has_value(); }, "the background box")
        .Then([&] {
            shown = ActiveMessageBox();
            // The streaming thread waits for the answer, then the camera streams on.
            sequence = newestFrame();
            AnswerMessageBox(IDOK);
        })
        .WaitFor([&] { return cameraFrameSince(sequence); }, "camera frames after the answer")
        // A second box, after a restart; the graph stops with it on the screen: the box is
        // released, nothing hangs.
        .Then([&] { Click(Dialog(), IDC_BUTTON_CLOSE_PREVIEW); })
        .WaitFor([] { return ActiveMessageBox().has_value(); }, "the background box again")
        .Then([&] {
            Dialog().StopAll();
            EXPECT_FALSE(Dialog().m_dsRender.m_pGraph);
        })
        .WaitFor([] { return !ActiveMessageBox().has_value(); }, "the box to go");
    Exit(script);
    RunDialog(script);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->caption, L"Could not load Background image");
}

class MainDialogWithoutKitTest : public MainDialogEnvironment {
protected:
    MainDialogWithoutKitTest() : MainDialogEnvironment(false) { }
};

// Without the kit, and with a renderer registered under the kit's class that lacks the kit's
// control interface (which the dialog holds until it ends).
TEST_F(MainDialogWithoutKitTest, StaysOpenWithEmptyListsAndCommandsDoNothing)
{
    InstallCamera("studio.txt", kStudio);
    const struct {
        const char* server;
        const wchar_t* box;
    } cases[] = {
        {nullptr, L"PellixRenderer filter not registered!"},
        {TW_RENDERER_WITHOUT_CONTROL_SERVER, L"Pellix Driver not installed!"},
    };
    for (const auto& c : cases) {
        if (c.server) {
            ASSERT_EQ(platform::RegisterServerLibrary(c.server, false), S_OK);
        }
        const size_t boxesBefore = BoxTexts().size();
        ComPtr<IBaseFilter> renderer;
        Script script;
        script.WaitFor([] { return ActiveDialog() != nullptr; }, "dialog 102").Then([&] {
            CPellixDemoDlg& dialog = *m_dialog;
            renderer = dialog.m_pRenderer;
            EXPECT_FALSE(dialog.m_pPellixControl);
            EXPECT_EQ(dialog.m_comboWebcam.GetCount(), 0);
            EXPECT_EQ(dialog.m_comboOutputFormat.GetCount(), 0);
            for (int id : {IDC_BUTTON_WEBCAM_SETTINGS, IDC_BUTTON_BACKGROUND_SETTINGS, IDC_BUTTON_MESSAGE_SETTINGS,
                     IDC_BUTTON_CLOSE_PREVIEW, IDC_CHECK_MIRROR})
                Click(dialog, id);
            EXPECT_EQ(ActiveDialog(), &dialog);
            EXPECT_FALSE(dialog.m_dsRender.m_pGraph);
            EXPECT_EQ(dialog.m_settings.bPreviewOpen, 1);
        });
        script.Then([&] { Click(*m_dialog, IDOK); });
        EXPECT_EQ(RunDialog(script), IDOK);
        const std::vector<std::wstring> boxes = BoxTexts();
        EXPECT_EQ(std::vector<std::wstring>(boxes.begin() + boxesBefore, boxes.end()), std::vector<std::wstring> {c.box});
        EXPECT_FALSE(m_dialog->m_pRenderer);
        // The dialog let its renderer go: this reference is the last one.
        EXPECT_EQ(static_cast<bool>(renderer), c.server != nullptr);
        if (renderer) {
            EXPECT_EQ(renderer.Detach()->Release(), 0u);
        }
    }
}

} // namespace
} // namespace testapp
