// The background settings dialog, driven as the user drives it: the picture chosen in the file
// dialog (or not chosen), the placement sliders and the two switches.
#include "app/dlgBackgroundSettings.h"

#include "app/CSettings.h"
#include "app/res/Dialog134.h"
#include "platform/com/Text.h"
#include "tests/app/SettingsDialogEnvironment.h"

#include <QApplication>
#include <QFileDialog>
#include <QSlider>
#include <gtest/gtest.h>

#include <fstream>

namespace testapp {
namespace {

using namespace mfc::test;
using Lines = std::vector<std::string>;

// Each test gets a fresh settings environment, with a Pictures folder below Documents for the
// chosen files.
class BackgroundSettingsTest : public SettingsDialogEnvironment {
protected:
    void SetUp() override
    {
        SettingsDialogEnvironment::SetUp();
        std::filesystem::create_directories(Documents() / "Pictures");
    }
    // A file of that name below Documents/Pictures; its content is not a picture's.
    std::filesystem::path Picture(const std::wstring& name)
    {
        // The file is created with text content: these tests show the dialog opens no file and
        // checks no format.
        const std::filesystem::path path = Documents() / "Pictures" / platform::ToUtf8(name);
        std::ofstream(path) << "not looked at";
        return path;
    }
    // File names are UTF-8 here, whatever the locale.
    static std::wstring Wide(const std::filesystem::path& path) { return platform::FromUtf8(path.native()); }
    // The default background path, which every SetBackground call carries after the chosen path.
    std::string Fallback() const { return platform::ToUtf8(m_settings->sDefaultBackgroundPath); }

    // The file dialog of "Load Background" answered with answer (nullopt cancels it).
    Script& Choose(Script& script, dlgBackgroundSettings& dialog, std::optional<std::filesystem::path> answer)
    {
        // Click, wait for the file dialog, answer it, then wait for it to close; the returned
        // script lets more steps follow.
        return script.Then([&dialog] { Click(dialog, IDC_BUTTON_LOAD_BACKGROUND); })
            .WaitFor(IsFileDialogOpen, "the file dialog")
            .Then([answer] { AnswerFileDialog(answer); })
            .WaitFor([] { return !IsFileDialogOpen(); }, "the file dialog to close");
    }
};

// OK ends the dialog, so Run returns IDOK.
Script& Close(Script& script, dlgBackgroundSettings& dialog)
{
    return script.Then([&] { Click(dialog, IDOK); });
}

// Enter on the focused "Load Background" opens the file dialog, in the Pictures folder, and the
// background dialog stays open; Enter from a slider is "Done".
TEST_F(BackgroundSettingsTest, EnterOnLoadBackgroundOpensThePicturesFolder)
{
    // This folder is below Home, not Documents; the file dialog is expected to open here.
    std::filesystem::create_directories(Home() / "Pictures");
    dlgBackgroundSettings dialog;
    std::filesystem::path folder;
    bool stillOpen = false;
    Script script;
    // Return on the focused button opens the file dialog and does not end the background dialog;
    // after cancelling, Return on the zoom slider ends it.
    script.Then([&] { PressKey(dialog, Qt::Key_Return, IDC_BUTTON_LOAD_BACKGROUND); })
        .WaitFor(IsFileDialogOpen, "the file dialog")
        .Then([&] {
            folder = FileDialogFolder();
            AnswerFileDialog(std::nullopt);
        })
        .WaitFor([] { return !IsFileDialogOpen(); }, "the file dialog to close")
        .Then([&] { stillOpen = ActiveDialog() == &dialog; })
        .Then([&] { PressKey(dialog, Qt::Key_Return, IDC_SLIDER_BACKGROUND_ZOOM); });
    EXPECT_EQ(Run(dialog, script), IDOK);
    EXPECT_EQ(folder, Home() / "Pictures");
    EXPECT_TRUE(stillOpen);
}

TEST_F(BackgroundSettingsTest, OpeningShowsTheFileNameAndThePlacementOnTicksEvery25)
{
    struct Case {
        std::string line;
        std::wstring shown;
    };
    // A "~/" path, a bare name and an empty path: the edit shows only the file name in each case.
    const Case cases[] = {
        {"sBackgroundFilePath ~/Pictures/beach.jpg;", L"beach.jpg"},
        {"sBackgroundFilePath beach.jpg;", L"beach.jpg"},
        {"sBackgroundFilePath ;", L""},
    };
    for (const Case& c : cases) {
        // The values 250 and -3 lie outside the slider range 0–200. The sliders show 200 and 0,
        // while the settings record keeps 250 and -3.
        WriteSettingsFile({c.line, "iBackgroundZoom 250;", "iBackgroundRightLeft 60;", "iBackgroundUpDown -3;",
            "bScrollBackground 1;"});
        dlgBackgroundSettings dialog;
        Script script;
        script.Then([&] {
            EXPECT_EQ(EditText(dialog, IDC_EDIT_BACKGROUND_FILE), c.shown);
            EXPECT_EQ(SliderPos(dialog, IDC_SLIDER_BACKGROUND_ZOOM), 200);
            EXPECT_EQ(SliderPos(dialog, IDC_SLIDER_BACKGROUND_RIGHT_LEFT), 60);
            EXPECT_EQ(SliderPos(dialog, IDC_SLIDER_BACKGROUND_UP_DOWN), 0);
            EXPECT_EQ(m_settings->iBackgroundZoom, 250);
            EXPECT_EQ(m_settings->iBackgroundUpDown, -3);
            auto* slider = qobject_cast<QSlider*>(dialog.GetDlgItem(IDC_SLIDER_BACKGROUND_UP_DOWN)->Widget());
            // Each placement slider runs 0–200, with ticks every 25 above it and a page step of
            // 40.
            EXPECT_EQ(slider->maximum(), 200);
            EXPECT_EQ(slider->tickInterval(), 25);
            EXPECT_EQ(slider->tickPosition(), QSlider::TicksAbove);
            EXPECT_EQ(slider->pageStep(), 40);
            EXPECT_TRUE(Checked(dialog, IDC_CHECK_SCROLL_BACKGROUND));
            EXPECT_FALSE(Checked(dialog, IDC_CHECK_SHOW_ONLY_BACKGROUND));
        });
        Close(script, dialog);
        Run(dialog, script);
    }
    // The opening applies what the file holds, the background included (the main dialog marks it
    // changed before it opens the dialog).
    m_settings->bBackgroundChanged = 1;
    dlgBackgroundSettings dialog;
    Script script;
    Close(script, dialog);
    // Calls made before the dialog opens are dropped, so front() is the call the opening makes.
    TakeCalls();
    Run(dialog, script);
    // The fields after the fallback are scroll, show-only, zoom, up/down and right/left, here 1 0
    // 250 -3 60.
    EXPECT_EQ(TakeCalls().front(), "SetBackground  " + Fallback() + " 1 0 250 -3 60");
}

TEST_F(BackgroundSettingsTest, PageStepsAndThumbMovementsSendTheBackgroundEachTime)
{
    WriteSettingsFile({"iBackgroundZoom 100;", "iBackgroundRightLeft 100;", "iBackgroundUpDown 100;"});
    dlgBackgroundSettings dialog;
    Script script;
    // The calls made while opening are dropped, so only the key presses' calls are checked.
    script.Then([&] { TakeCalls(); })
        .Then([&] {
            // Arrow, Home and End keys leave the slider's value, the record and the file at 100
            // and send nothing.
            for (Qt::Key key : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Home, Qt::Key_End, Qt::Key_Left})
                PressKey(dialog, key, IDC_SLIDER_BACKGROUND_ZOOM);
            EXPECT_EQ(TakeCalls(), Lines {});
            EXPECT_EQ(m_settings->iBackgroundZoom, 100);
            EXPECT_EQ(FileValue("iBackgroundZoom"), "100");
        })
        .Then([&] { PressKey(dialog, Qt::Key_PageUp, IDC_SLIDER_BACKGROUND_ZOOM); })
        .Then([&] { DragSlider(dialog, IDC_SLIDER_BACKGROUND_RIGHT_LEFT, {120, 140}); })
        .Then([&] { ClickSliderChannel(dialog, IDC_SLIDER_BACKGROUND_UP_DOWN, +1); })
        .Then([&] {
            EXPECT_EQ(m_settings->iBackgroundZoom, 159);
            EXPECT_EQ(m_settings->iBackgroundRightLeft, 140);
            EXPECT_EQ(m_settings->iBackgroundUpDown, 140);
            EXPECT_EQ(FileValue("iBackgroundZoom") + " " + FileValue("iBackgroundRightLeft") + " "
                    + FileValue("iBackgroundUpDown"),
                "159 140 140");
            const std::string prefix = "SetBackground  " + Fallback() + " 0 0 ";
            // Each SetBackground comes with a SetKeying of all zeros. The order zoom, up/down,
            // right/left follows from the drag changing the third value and the channel click the
            // second.
            EXPECT_EQ(TakeCalls(),
                (Lines {prefix + "159 100 100", "SetKeying 0 0 0 0 0 0 0 0 0", prefix + "159 100 120",
                    "SetKeying 0 0 0 0 0 0 0 0 0", prefix + "159 100 140", "SetKeying 0 0 0 0 0 0 0 0 0",
                    prefix + "159 140 140", "SetKeying 0 0 0 0 0 0 0 0 0"}));
        });
    Close(script, dialog);
    Run(dialog, script);
}

TEST_F(BackgroundSettingsTest, SwitchesStoreOneOrZeroAndSendTheBackground)
{
    dlgBackgroundSettings dialog;
    Script script;
    // Each click stores the switch at once as 1 or 0 and sends two calls; only the SetBackground
    // ones, at even indexes, are checked.
    script.Then([&] {
        TakeCalls();
        Click(dialog, IDC_CHECK_SCROLL_BACKGROUND);
        Click(dialog, IDC_CHECK_SHOW_ONLY_BACKGROUND);
        EXPECT_EQ(FileValue("bScrollBackground") + FileValue("bShowOnlyBackground"), "11");
        Click(dialog, IDC_CHECK_SCROLL_BACKGROUND);
        EXPECT_EQ(FileValue("bScrollBackground") + FileValue("bShowOnlyBackground"), "01");
        const Lines calls = TakeCalls();
        ASSERT_EQ(calls.size(), 6u);
        const std::string prefix = "SetBackground  " + Fallback() + " ";
        EXPECT_EQ(calls[0], prefix + "1 0 0 0 0");
        EXPECT_EQ(calls[2], prefix + "1 1 0 0 0");
        EXPECT_EQ(calls[4], prefix + "0 1 0 0 0");
    });
    Close(script, dialog);
    Run(dialog, script);
}

TEST_F(BackgroundSettingsTest, ChoosingAPictureResetsThePlacementKeepsTheSwitchesAndSavesBeforeApplying)
{
    WriteSettingsFile({"sBackgroundFilePath ~/Pictures/old.jpg;", "iBackgroundZoom 30;", "iBackgroundRightLeft 150;",
        "iBackgroundUpDown 70;", "bScrollBackground 1;", "bShowOnlyBackground 1;"});
    // Not a picture at all: the dialog takes whatever existing file the file dialog gives.
    const std::filesystem::path chosen = Picture(L"caf\u00e9 notes.jpg");
    std::string fileWhenSent;
    // The hook reads the file at the moment SetBackground goes out, which shows the choice is
    // saved before it is applied.
    m_keying->m_onCall = [&](const std::string& call) {
        if (call.rfind("SetBackground", 0) == 0)
            fileWhenSent = FileValue("sBackgroundFilePath") + " " + FileValue("iBackgroundZoom");
    };
    dlgBackgroundSettings dialog;
    Script script;
    QStringList filters;
    QFileDialog::FileMode mode {};
    script.Then([&] { Click(dialog, IDC_BUTTON_LOAD_BACKGROUND); })
        .WaitFor(IsFileDialogOpen, "the file dialog")
        .Then([&] {
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(files, nullptr);
            filters = files->nameFilters();
            mode = files->fileMode();
            // Only an existing file is accepted: the file dialog says so and stays.
            AnswerFileDialog(Documents() / "Pictures/missing.jpg");
        })
        .WaitFor([] { return ActiveMessageBox().has_value(); }, "the file dialog's warning")
        .Then([] { AnswerMessageBox(IDOK); })
        .WaitFor(IsFileDialogOpen, "the file dialog again")
        .Then([&] { AnswerFileDialog(chosen); })
        .WaitFor([] { return !IsFileDialogOpen(); }, "the file dialog to close")
        .Then([&] {
            EXPECT_EQ(m_settings->sBackgroundFilePath, Wide(chosen));
            EXPECT_EQ(EditText(dialog, IDC_EDIT_BACKGROUND_FILE), L"caf\u00e9 notes.jpg");
            // A new picture puts all three sliders back to 100, while both switches stay on.
            for (int id : {IDC_SLIDER_BACKGROUND_ZOOM, IDC_SLIDER_BACKGROUND_RIGHT_LEFT, IDC_SLIDER_BACKGROUND_UP_DOWN})
                EXPECT_EQ(SliderPos(dialog, id), 100) << id;
            EXPECT_TRUE(Checked(dialog, IDC_CHECK_SCROLL_BACKGROUND));
            EXPECT_TRUE(Checked(dialog, IDC_CHECK_SHOW_ONLY_BACKGROUND));
        });
    Close(script, dialog);
    TakeCalls();
    Run(dialog, script);
    EXPECT_EQ(filters, QStringList {"Image files (*.jpg *.jpeg)"});
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    // The file stores the path below Documents as "~/...", with é as the single Latin-1 byte.
    const std::string stored = "~/Pictures/caf\xe9 notes.jpg";
    EXPECT_EQ(fileWhenSent, stored + " 100");
    const Lines calls = TakeCalls();
    ASSERT_EQ(calls.size(), 3u);
    // The middle of the three calls is the SetBackground with the full chosen path, both switches
    // on and placement 100.
    EXPECT_EQ(calls[1], "SetBackground " + chosen.native() + " " + Fallback() + " 1 1 100 100 100");
    // A Latin-1 path survives the next reload.
    m_settings->Load();
    EXPECT_EQ(m_settings->sBackgroundFilePath, Wide(chosen));

    // The same picture again resets the placement again.
    WriteSettingsFile({"sBackgroundFilePath " + stored + ";", "iBackgroundZoom 20;"});
    dlgBackgroundSettings again;
    Script second;
    Choose(second, again, chosen);
    Close(second, again);
    Run(again, second);
    EXPECT_EQ(FileValue("iBackgroundZoom") + " " + FileValue("sBackgroundFilePath"), "100 " + stored);
}

// The file holds a picture below the Documents folder as "~/...": a Documents folder named
// beyond Latin-1, or with ";", as desktops in many languages name it, takes no part in it.
TEST_F(BackgroundSettingsTest, APictureBelowADocumentsFolderOfAnyNameIsStoredBelowTilde)
{
    const std::filesystem::path documents
        = Home() / platform::ToUtf8(L"\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u044b; 2");
    std::filesystem::create_directories(documents / "Tarnwick/TarnwickXML");
    // With the Documents folder pointing here, paths below it are stored relative to "~/".
    m_settings->sDocumentsFolder = Wide(documents);
    WriteSettingsFile({"iBackgroundZoom 30;"});
    const std::filesystem::path chosen = documents / "beach.jpg";
    std::ofstream(chosen) << "not looked at";
    dlgBackgroundSettings dialog;
    Script script;
    Choose(script, dialog, chosen);
    Close(script, dialog);
    Run(dialog, script);
    EXPECT_EQ(m_settings->sBackgroundFilePath, Wide(chosen));
    // The record holds the full path while the file holds the "~/" form.
    EXPECT_EQ(FileValue("sBackgroundFilePath"), "~/beach.jpg");
    // Clearing and reloading shows that "~/" expands back to this Documents folder.
    m_settings->sBackgroundFilePath.clear();
    m_settings->Load();
    EXPECT_EQ(m_settings->sBackgroundFilePath, Wide(chosen));
}

// Any folder the file dialog can show: a name beyond Latin-1 outside Documents, or one holding
// ";". The picture is stored, applied and read back by a fresh record, as at the next start.
TEST_F(BackgroundSettingsTest, APictureInAFolderOfAnyNameIsStoredAppliedAndSurvivesARestart)
{
    const std::wstring folders[]
        = {L"\u0418\u0437\u043e\u0431\u0440\u0430\u0436\u0435\u043d\u0438\u044f", L"a;b"};
    // The picture name mixes scripts, contains ";" and has a character outside the Basic
    // Multilingual Plane.
    const std::wstring picture = L"\u043f\u043b\u044f\u0436 \u6d77\u6ee9; \U0001F3D6.jpg";
    for (const std::wstring& folder : folders) {
        // Failures are labelled with the folder, so it is clear which case failed.
        SCOPED_TRACE(platform::ToUtf8(folder));
        WriteSettingsFile({"sBackgroundFilePath ~/Pictures/old.jpg;", "iBackgroundZoom 30;"});
        const std::filesystem::path chosen = Home() / platform::ToUtf8(folder) / platform::ToUtf8(picture);
        std::filesystem::create_directories(chosen.parent_path());
        std::ofstream(chosen) << "not looked at";
        dlgBackgroundSettings dialog;
        Script script;
        // Any message box still showing after the choice is caught here and must be absent.
        std::optional<ShownMessageBox> box;
        script.Then([&] { TakeCalls(); });
        Choose(script, dialog, chosen).Then([&] {
            box = ActiveMessageBox();
            EXPECT_EQ(EditText(dialog, IDC_EDIT_BACKGROUND_FILE), picture);
            const std::filesystem::path pictures = TW_PICTURE_FOLDER;
            // A picture of the dialog with this file name is written to the test's picture folder.
            EXPECT_TRUE(WritePng(dialog, pictures / "background_any_script.png"));
        });
        Close(script, dialog);
        Run(dialog, script);
        EXPECT_FALSE(box.has_value());
        EXPECT_EQ(m_settings->sBackgroundFilePath, Wide(chosen));
        const Lines calls = TakeCalls();
        // Two calls: the SetBackground, first, carries the full path with both switches off and
        // placement 100.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0], "SetBackground " + chosen.native() + " " + Fallback() + " 0 0 100 100 100");

        // A fresh record with the same settings name reads the file as the next start of the
        // program would.
        CSettings restarted;
        restarted.sSettingsName = m_settings->sSettingsName;
        ASSERT_TRUE(restarted.Load());
        EXPECT_EQ(restarted.sBackgroundFilePath, Wide(chosen));
        EXPECT_EQ(restarted.iBackgroundZoom, 100);
    }
}

TEST_F(BackgroundSettingsTest, CancellingOrTypingChangesNothing)
{
    WriteSettingsFile({"sBackgroundFilePath ~/Pictures/old.jpg;", "iBackgroundZoom 30;"});
    // The whole settings text is kept, so any write at all would show up.
    const std::string before = SettingsFile();
    dlgBackgroundSettings dialog;
    Script script;
    script.Then([&] { TakeCalls(); });
    Choose(script, dialog, std::nullopt).Then([&] {
        // Typed text in the edit is never read.
        Type(dialog, IDC_EDIT_BACKGROUND_FILE, "typed.jpg");
        // Typing adds to the end of the name shown ("old.jpg") and is then ignored.
        EXPECT_EQ(EditText(dialog, IDC_EDIT_BACKGROUND_FILE), L"old.jpgtyped.jpg");
    });
    Close(script, dialog);
    Run(dialog, script);
    EXPECT_EQ(SettingsFile(), before);
    EXPECT_EQ(TakeCalls(), Lines {});
    // "~/Pictures/old.jpg" is read as a path below Documents.
    EXPECT_EQ(m_settings->sBackgroundFilePath, (Documents() / "Pictures/old.jpg").wstring());
    EXPECT_EQ(m_settings->iBackgroundZoom, 30);
    // The background stays unmarked as changed, since nothing was chosen.
    EXPECT_EQ(m_settings->bBackgroundChanged, 0);
}

} // namespace
} // namespace testapp
