// The session's closing signals, raised while the main dialog runs: modal dialogs above it end
// without their handlers, a wait of the program's own runs to its end, then the main dialog
// closes as through its close box.
#include "platform/mfc/AfxSignals.h"
#include "platform/mfc/AfxTestDriver.h"
#include "platform/mfc/CWinApp.h"

#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>

using mfc::ControlKind;
using namespace mfc::test;

namespace {

constexpr UINT kMainTemplateId = 9100;
constexpr UINT kChildTemplateId = 9101;
constexpr int kOpenChild = 1001;
constexpr int kWait = 1002;

const mfc::ControlTemplate kMainControls[] = {
    {IDOK, ControlKind::PushButton, L"Exit", 100, 60, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {kOpenChild, ControlKind::PushButton, L"Settings", 10, 60, 50, 14, WS_TABSTOP},
    {kWait, ControlKind::PushButton, L"Setup", 10, 40, 50, 14, WS_TABSTOP},
};
const mfc::DialogTemplate kMainTemplate {
    kMainTemplateId, L"Main", 160, 80, L"MS Shell Dlg", 8, WS_SYSMENU | DS_MODALFRAME, 0, kMainControls};

const mfc::ControlTemplate kChildControls[] = {
    {IDCANCEL, ControlKind::PushButton, L"Done", 10, 10, 50, 14, WS_TABSTOP},
};
const mfc::DialogTemplate kChildTemplate {
    kChildTemplateId, L"Settings", 80, 40, L"MS Shell Dlg", 8, WS_SYSMENU | DS_MODALFRAME, 0, kChildControls};

// What the dialogs did, in order.
std::vector<std::string> g_events;

// Its Done button saves, so a close must not run it.
class ChildDialog : public CDialogEx {
public:
    ChildDialog()
        : CDialogEx(kChildTemplateId)
    {
    }

protected:
    void OnCancel() override
    {
        g_events.push_back("child saved");
        CDialogEx::OnCancel();
    }
};

class MainDialog : public CDialogEx {
public:
    MainDialog()
        : CDialogEx(kMainTemplateId)
    {
    }

protected:
    void OnOpenChild()
    {
        ChildDialog child;
        g_events.push_back("child ended " + std::to_string(child.DoModal()));
    }
    // As the automatic setup waits: events go on, user input waits.
    void OnWait()
    {
        g_events.push_back("wait started");
        QEventLoop wait;
        QTimer::singleShot(700, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        g_events.push_back("wait ended");
    }
    void OnClose()
    {
        g_events.push_back("close");
        CDialogEx::OnClose();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MainDialog, CDialogEx)
ON_WM_CLOSE()
ON_BN_CLICKED(kOpenChild, &MainDialog::OnOpenChild)
ON_BN_CLICKED(kWait, &MainDialog::OnWait)
END_MESSAGE_MAP()

class SignalCloseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureApplication();
        mfc::RegisterDialogTemplates({&kMainTemplate, &kChildTemplate});
        AfxCloseOnSignals();
    }
    void SetUp() override { g_events.clear(); }

    // Runs the main dialog as the program does, with the command posted to it once it runs,
    // and raises signal when ready() holds.
    INT_PTR RunMain(int command, std::function<bool()> ready, int signal)
    {
        CWinApp app;
        MainDialog main;
        app.m_pMainWnd = &main;
        Script script;
        script.WaitFor([&] { return ActiveDialog() == &main; }, "the main dialog")
            .Then([&] { main.PostMessage(WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0); })
            .WaitFor(ready, "ready for the signal")
            .Then([signal] { raise(signal); })
            .WaitFor([] { return ActiveDialog() == nullptr; }, "every dialog closed");
        script.Start();
        const INT_PTR result = main.DoModal();
        EXPECT_EQ(script.Failure(), "");
        app.m_pMainWnd = nullptr;
        return result;
    }
};

TEST_F(SignalCloseTest, ModalDialogsAboveTheMainOneEndWithoutTheirHandlers)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        g_events.clear();
        const INT_PTR result = RunMain(
            kOpenChild,
            [] { return ActiveDialog() != nullptr && ActiveDialog()->GetDlgItem(IDOK) == nullptr; }, signal);
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(g_events, (std::vector<std::string> {"child ended " + std::to_string(IDCANCEL), "close"}));
    }
}

TEST_F(SignalCloseTest, AWaitOfTheProgramsOwnRunsToItsEndFirst)
{
    bool waiting = false;
    const INT_PTR result = RunMain(
        kWait,
        [&] {
            waiting = !g_events.empty() && g_events.back() == "wait started";
            return waiting;
        },
        SIGTERM);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(g_events, (std::vector<std::string> {"wait started", "wait ended", "close"}));
}

} // namespace
