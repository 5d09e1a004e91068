// Message boxes on Qt: shown modally on the user-interface thread whoever asks, answered by the
// user, released by a stopping graph; AfxMessageBox's caption and icon; the file dialog.
#include "platform/mfc/AfxTestDriver.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/user/MessageBoxPresenter.h"
#include "tests/support/IsolatedEnvironment.h"

#include <QApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

using namespace mfc::test;

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
};

TEST_F(MessageBoxTest, ShowsCaptionTextIconAndButtons)
{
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
        script.WaitFor([] { return ActiveMessageBox().has_value(); }, "the box")
            .Then([&] {
                shown = ActiveMessageBox();
                AnswerMessageBox(c.answer);
            });
        script.Start();
        EXPECT_EQ(MessageBoxW(nullptr, L"Could not open selected webcam.", L"Error", c.type), c.answer);
        EXPECT_EQ(script.Failure(), "");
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
    EXPECT_EQ(AfxMessageBox(L"Finshed Auto Setup", MB_OK), IDOK);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->caption, L"mfc_message_box_test");
    EXPECT_EQ(shown->icon, QMessageBox::Warning);
    EXPECT_EQ(shown->buttons, 1);
}

// A streaming thread's box is shown on the user-interface thread while that thread waits.
TEST_F(MessageBoxTest, BoxFromAnotherThreadShowsOnTheUserInterfaceThread)
{
    std::atomic<int> answer{0};
    bool shownOnUiThread = false;
    std::thread streaming([&] { answer = MessageBoxW(nullptr, L"picture.jpg", L"Could not load Background image", MB_OK); });
    Script script;
    script.WaitFor([] { return ActiveMessageBox().has_value(); }, "the box")
        .Then([&] {
            shownOnUiThread = QApplication::activeModalWidget()->thread() == QThread::currentThread();
            EXPECT_EQ(answer.load(), 0); // still waiting
            AnswerMessageBox(IDOK);
        })
        .WaitFor([&] { return answer.load() != 0; }, "the answer");
    script.Start();
    while (!script.Finished() && script.Failure().empty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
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

class FileDialogTest : public testsupport::IsolatedEnvironment {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
};

TEST_F(FileDialogTest, FilterTextBecomesNameFilters)
{
    EXPECT_EQ(mfc::FileDialogFilters(L"Image files|*.jpg; *.jpeg;||"), QStringList{"Image files (*.jpg *.jpeg)"});
    EXPECT_EQ(mfc::FileDialogFilters(L"A|*.a|B|*.b;*.c||"), (QStringList{"A (*.a)", "B (*.b *.c)"}));
    EXPECT_TRUE(mfc::FileDialogFilters(L"").isEmpty());
}

TEST_F(FileDialogTest, OpenAcceptsOnlyAnExistingFile)
{
    const std::filesystem::path picture = Root() / "my picture.jpg";
    std::ofstream(picture) << "x";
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

    CFileDialog cancelled(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, L"Image files|*.jpg; *.jpeg;||");
    Script cancel;
    cancel.WaitFor(IsFileDialogOpen, "the file dialog").Then([] { AnswerFileDialog(std::nullopt); });
    cancel.Start();
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.GetPathName(), L"");
}

} // namespace
