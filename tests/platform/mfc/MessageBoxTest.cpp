// Message boxes on Qt: shown modally on the user-interface thread whoever asks, answered by the
// user, released by a stopping graph; AfxMessageBox's caption and icon; the file dialog.
#include "platform/mfc/AfxTestDriver.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/QtText.h"
#include "platform/user/MessageBoxPresenter.h"
#include "tests/support/IsolatedEnvironment.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

using namespace mfc::test;

namespace {

// The owner dialog's template id. SetUpTestSuite registers the template once for the whole suite,
// and each CommandProbe built from it gives a test a fresh owner.
constexpr UINT kOwnerTemplateId = 9100;
const mfc::ControlTemplate kOwnerControls[] = {
    {IDOK, mfc::ControlKind::PushButton, L"OK", 10, 10, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};
// A 300 by 200 dialog with a system menu and a modal frame. Its one OK button is all an owner
// needs here, since the tests only place, hide or disable it.
const mfc::DialogTemplate kOwnerTemplate{kOwnerTemplateId, L"Owner", 300, 200, L"Segoe UI", 8,
    WS_SYSMENU | DS_MODALFRAME, 0, kOwnerControls};

class MessageBoxTest : public ::testing::Test {
protected:
    // Runs once before the suite's tests. The application is ensured before the template is
    // registered and before any box is raised.
    static void SetUpTestSuite()
    {
        EnsureApplication();
        mfc::RegisterDialogTemplates({&kOwnerTemplate});
    }
};

// The shown box as a title bar would frame it, for a person to look at: offscreen windows have
// no frame of their own.
void WriteFramedPng(QWidget& box, const std::string& name)
{
    // grab() renders only the client area. A 28-pixel strip is added above it, so a 300 by 100
    // client becomes a 300 by 128 picture. The caption is drawn from x = 8, and the X sits in the
    // rightmost 28 by 28 square.
    const QImage client = box.grab().toImage();
    constexpr int kTitleHeight = 28;
    QImage framed(client.width(), client.height() + kTitleHeight, QImage::Format_RGB32);
    framed.fill(QColor(220, 220, 220));
    QPainter painter(&framed);
    // This is the same bold title-bar font the layout test measures captions with, so the picture
    // shows the caption as that check sizes it.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(8, 0, client.width() - 8, kTitleHeight), Qt::AlignVCenter | Qt::AlignLeft,
        box.windowTitle());
    painter.drawText(QRect(client.width() - kTitleHeight, 0, kTitleHeight, kTitleHeight), Qt::AlignCenter,
        QStringLiteral("X"));
    painter.drawImage(0, kTitleHeight, client);
    painter.end();
    // The path is relative to the working directory. create_directories does nothing when the
    // folder exists, so repeated runs overwrite pictures of the same name.
    std::filesystem::create_directories("pictures");
    framed.save(QString::fromStdString("pictures/" + name + ".png"), "PNG");
}

TEST_F(MessageBoxTest, ShowsCaptionTextIconAndButtons)
{
    // Each case pairs a MessageBox type with the Qt icon and button count it must produce, and
    // with the answer the script gives. Answering IDCANCEL or IDNO shows that the return value is
    // the pressed button and not the first one.
    const struct {
        UINT type;
        QMessageBox::Icon icon;
        int buttons;
        int answer;
    } cases[] = {
        {MB_OK | MB_ICONSTOP, QMessageBox::Critical, 1, IDOK},
        {MB_OKCANCEL | MB_ICONEXCLAMATION, QMessageBox::Warning, 2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::Question, 2, IDNO},
    };
    for (const auto& c : cases) {
        std::optional<ShownMessageBox> shown;
        Script script;
        // The script has to run while MessageBoxW blocks in its modal loop. It polls until a box
        // is active, records it, then answers. Start comes before the blocking call because
        // nothing afterwards could answer it.
        script.WaitFor([] { return ActiveMessageBox().has_value(); }, "the box")
            .Then([&] {
                shown = ActiveMessageBox();
                AnswerMessageBox(c.answer);
            });
        script.Start();
        EXPECT_EQ(MessageBoxW(nullptr, L"Could not open selected webcam.", L"Error", c.type), c.answer);
        EXPECT_EQ(script.Failure(), "");
        // shown stays empty if the box never appeared, so the field checks below would read
        // nothing.
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->caption, L"Error");
        EXPECT_EQ(shown->text, L"Could not open selected webcam.");
        EXPECT_EQ(shown->icon, c.icon);
        EXPECT_EQ(shown->buttons, c.buttons);
    }
}

TEST_F(MessageBoxTest, AfxMessageBoxUsesTheProgramNameAndTheExclamationIcon)
{
    CWinApp app;
    std::optional<ShownMessageBox> shown;
    Script script;
    script.WaitFor([] { return ActiveMessageBox().has_value(); }, "the box").Then([&] {
        shown = ActiveMessageBox();
        AnswerMessageBox(IDOK);
    });
    script.Start();
    // AfxMessageBox takes no caption. The expected caption is the test program's name, and MB_OK
    // with no icon flag is still expected to show the warning icon.
    EXPECT_EQ(AfxMessageBox(L"Finshed Auto Setup", MB_OK), IDOK);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->caption, L"mfc_message_box_test");
    EXPECT_EQ(shown->icon, QMessageBox::Warning);
    EXPECT_EQ(shown->buttons, 1);
}

// A box stands over the middle of its shown owner, else (a box raised during start-up, while the
// main dialog is not on the screen yet) over the middle of the screen, and is wide enough for
// its caption in a title bar: a bold caption, the window's icon and a close button at least.
TEST_F(MessageBoxTest, BoxStandsOverItsOwnerOrTheScreenAndFitsItsCaption)
{
    const struct {
        const char* name;
        bool ownerShown;
        const wchar_t* text;
        const wchar_t* caption;
        UINT type;
    } cases[] = {
        {"message_box_background", true, L"picture.jpg", L"Could not load Background image", MB_OK},
        {"message_box_no_webcam", false,
            L"No Webcams Detected, program will stop. Please connect a Webcam and restart program.", L"Error",
            MB_OK | MB_ICONSTOP},
        {"message_box_auto_setup", true, L"Finshed Auto Setup", L"TarnwickWebcam",
            MB_OK | MB_ICONEXCLAMATION},
    };
    // The font is built once, outside the loop. The width check adds 64 pixels to the caption's
    // advance, so a box must be at least that much wider than its caption text.
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    for (const auto& c : cases) {
        CommandProbe owner(kOwnerTemplateId);
        ASSERT_TRUE(owner.Create(kOwnerTemplateId));
        // A main dialog not shown yet stands where a new window does, in the corner.
        owner.Widget()->move(c.ownerShown ? 40 : 0, c.ownerShown ? 30 : 0);
        // A hidden owner makes the box fall back to the screen's centre. A shown owner is moved to
        // (40, 30), away from the corner where a new window stands.
        if (!c.ownerShown)
            owner.ShowWindow(SW_HIDE);
        // Read before MessageBoxW blocks. When the owner is shown, the box's centre is compared
        // with this frame's centre.
        const QRect ownerFrame = owner.Widget()->frameGeometry();
        QRect box, screen;
        Script script;
        script.WaitFor([] { return ActiveMessageBox().has_value(); }, "the box").Then([&] {
            QWidget* shown = QApplication::activeModalWidget();
            // The geometry and the screen's available area are read while the box is up, before
            // answering closes it.
            box = shown->frameGeometry();
            screen = shown->screen()->availableGeometry();
            WriteFramedPng(*shown, c.name);
            AnswerMessageBox(IDOK);
        });
        script.Start();
        MessageBoxW(owner.GetSafeHwnd(), c.text, c.caption, c.type);
        EXPECT_EQ(script.Failure(), "") << c.name;
        const QPoint middle = c.ownerShown ? ownerFrame.center() : screen.center();
        // The Manhattan distance allows for rounding. With a middle at (190, 130), a box centred
        // at (191, 131) passes, and one at (192, 131) does not.
        EXPECT_LE((box.center() - middle).manhattanLength(), 2) << c.name;
        EXPECT_GE(box.width(), QFontMetrics(titleFont).horizontalAdvance(mfc::ToQt(c.caption)) + 64)
            << c.name;
        // The whole box must lie inside the available area, so a wide caption cannot push it off
        // the screen.
        EXPECT_TRUE(screen.contains(box)) << c.name;
    }
}

// A box raised while its owner is disabled (a streaming thread's box during the automatic
// setup) can still be answered.
TEST_F(MessageBoxTest, BoxOfADisabledOwnerTakesItsAnswer)
{
    CommandProbe owner(kOwnerTemplateId);
    ASSERT_TRUE(owner.Create(kOwnerTemplateId));
    // The owner is disabled before the box is raised. The script records the box's own enabled
    // state, and the test needs it true as well as the IDCANCEL result.
    owner.EnableWindow(FALSE);
    bool enabled = false;
    Script script;
    script.WaitFor([] { return ActiveMessageBox().has_value(); }, "the box").Then([&] {
        enabled = QApplication::activeModalWidget()->isEnabled();
        AnswerMessageBox(IDCANCEL);
    });
    script.Start();
    EXPECT_EQ(MessageBoxW(owner.GetSafeHwnd(), L"picture.jpg", L"Could not load Background image", MB_OKCANCEL),
        IDCANCEL);
    EXPECT_EQ(script.Failure(), "");
    EXPECT_TRUE(enabled);
}

// A streaming thread's box is shown on the user-interface thread while that thread waits.
TEST_F(MessageBoxTest, BoxFromAnotherThreadShowsOnTheUserInterfaceThread)
{
    // answer is atomic because the worker thread writes it while this thread reads it. 0 is no
    // button id, so it means not answered yet.
    std::atomic<int> answer{0};
    bool shownOnUiThread = false;
    // The call blocks the worker thread. The box can only appear through this thread's event
    // processing below.
    std::thread streaming([&] { answer = MessageBoxW(nullptr, L"picture.jpg", L"Could not load Background image", MB_OK); });
    Script script;
    script.WaitFor([] { return ActiveMessageBox().has_value(); }, "the box")
        .Then([&] {
            shownOnUiThread = QApplication::activeModalWidget()->thread() == QThread::currentThread();
            // The worker is still blocked inside MessageBoxW while the box is up, so answer must
            // still be 0.
            EXPECT_EQ(answer.load(), 0); // still waiting
            AnswerMessageBox(IDOK);
        })
        .WaitFor([&] { return answer.load() != 0; }, "the answer");
    script.Start();
    // No blocking call on this thread runs a modal loop here. The test therefore processes events
    // itself, in 10 ms slices, until the script finishes or fails.
    while (!script.Finished() && script.Failure().empty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The join comes after the loop. Joining first would block the thread that has to show and
    // answer the box.
    streaming.join();
    EXPECT_EQ(script.Failure(), "");
    EXPECT_TRUE(shownOnUiThread);
    EXPECT_EQ(answer.load(), IDOK);
}

// A stop releases the box while it is on the screen, and one asked for during the stop is
// answered at once: the user-interface thread never waits on it.
TEST_F(MessageBoxTest, ReleaseClosesTheShownBox)
{
    std::atomic<int> answer{0};
    std::thread streaming([&] { answer = MessageBoxW(nullptr, L"picture.jpg", L"Could not load Background image", MB_OK); });
    Script script;
    script.WaitFor([] { return ActiveMessageBox().has_value(); }, "the box")
        .Then([&] {
            // The scope lives only for this step. The nested call made on the user-interface
            // thread has to return IDOK without a modal loop of its own, or the script could not
            // go on.
            platform::MessageBoxReleaseScope stopping;
            EXPECT_EQ(MessageBoxW(nullptr, L"second", L"Error", MB_OK), IDOK);
        })
        .WaitFor([] { return !ActiveMessageBox().has_value(); }, "the box to close");
    script.Start();
    while (!script.Finished() && script.Failure().empty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    streaming.join();
    EXPECT_EQ(script.Failure(), "");
    EXPECT_EQ(answer.load(), IDOK);
}

// This fixture derives from IsolatedEnvironment, whose Root and Home give each test folders of its
// own.
class FileDialogTest : public testsupport::IsolatedEnvironment {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
};

TEST_F(FileDialogTest, FilterTextBecomesNameFilters)
{
    // The text splits on bars into a name and a pattern list. Semicolons and blanks separate
    // patterns, and the empty trailing entries add nothing, so "Image files|*.jpg; *.jpeg;||"
    // gives "Image files (*.jpg *.jpeg)".
    EXPECT_EQ(mfc::FileDialogFilters(L"Image files|*.jpg; *.jpeg;||"), QStringList{"Image files (*.jpg *.jpeg)"});
    EXPECT_EQ(mfc::FileDialogFilters(L"A|*.a|B|*.b;*.c||"), (QStringList{"A (*.a)", "B (*.b *.c)"}));
    EXPECT_TRUE(mfc::FileDialogFilters(L"").isEmpty());
}

TEST_F(FileDialogTest, OpenAcceptsOnlyAnExistingFile)
{
    // The blank in the name checks that the whole name comes back, not only the part before the
    // blank.
    const std::filesystem::path picture = Root() / "my picture.jpg";
    std::ofstream(picture) << "x";
    // OFN_FILEMUSTEXIST is what makes the dialog refuse missing.jpg and stay open.
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, L"Image files|*.jpg; *.jpeg;||");
    bool stillOpen = false;
    Script script;
    script.WaitFor(IsFileDialogOpen, "the file dialog")
        .Then([&] { AnswerFileDialog(Root() / "missing.jpg"); })
        // The dialog refuses the file (saying so, where it does) and stays open.
        .Then([] {
            if (ActiveMessageBox())
                AnswerMessageBox(IDOK);
        })

        .WaitFor(IsFileDialogOpen, "the file dialog again")
        .Then([&] { stillOpen = true; })
        .Then([&] { AnswerFileDialog(picture); });
    script.Start();
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(script.Failure(), "");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(dialog.GetPathName(), CString(picture.wstring()));
    EXPECT_EQ(dialog.GetFileName(), L"my picture.jpg");
    EXPECT_EQ(dialog.GetFileExt(), L"jpg");

    // A second dialog with the same settings checks that cancelling gives IDCANCEL and leaves the
    // path empty.
    CFileDialog cancelled(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, L"Image files|*.jpg; *.jpeg;||");
    Script cancel;
    cancel.WaitFor(IsFileDialogOpen, "the file dialog").Then([] { AnswerFileDialog(std::nullopt); });
    cancel.Start();
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.GetPathName(), L"");
}

TEST_F(FileDialogTest, OpensInPicturesElseDocumentsElseHome)
{
    const struct {
        const char* name;
        std::vector<std::string> folders; // below the home folder
        std::string userDirs;             // ~/.config/user-dirs.dirs
        std::string opensIn;              // below the home folder
    } cases[] = {
        {"pictures", {"Pictures", "Documents"}, "", "Pictures"},
        {"the desktop's own pictures folder", {"Bilder", "Pictures"}, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
            "Bilder"},
        {"documents", {"Documents"}, "", "Documents"},
        {"home", {}, "", ""},
    };
    for (const auto& c : cases) {
        // Home is wiped for each case, so folders left by an earlier case cannot decide a later
        // one.
        std::filesystem::remove_all(Home());
        std::filesystem::create_directories(Home() / ".config");
        for (const std::string& folder : c.folders)
            std::filesystem::create_directories(Home() / folder);
        // The file is written even when it is empty. In the Bilder case it names that folder,
        // which wins over an existing Pictures folder.
        std::ofstream(Home() / ".config" / "user-dirs.dirs") << c.userDirs;
        CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, L"Image files|*.jpg; *.jpeg;||");
        std::filesystem::path shown;
        Script script;
        script.WaitFor(IsFileDialogOpen, "the file dialog").Then([&] {
            shown = FileDialogFolder();
            AnswerFileDialog(std::nullopt);
        });
        script.Start();
        dialog.DoModal();
        EXPECT_EQ(script.Failure(), "") << c.name;
        // An empty opensIn stands for the home folder itself.
        EXPECT_EQ(shown, c.opensIn.empty() ? Home() : Home() / c.opensIn) << c.name;
    }
}

} // namespace
