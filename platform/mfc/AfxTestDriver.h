#pragma once
// Drives dialogs headless in tests (QT_QPA_PLATFORM=offscreen). A modal dialog blocks its
// caller, so a test writes what the user does as a Script whose steps run inside the modal
// loops as the event loop turns:
//
//   mfc::test::Script script;
//   script.WaitFor([] { return mfc::test::ActiveDialog() != nullptr; }, "dialog 102")
//       .Then([] { mfc::test::Click(*mfc::test::ActiveDialog(), 1084); })
//       .WaitFor([] { return mfc::test::ActiveMessageBox().has_value(); }, "the box")
//       .Then([] { mfc::test::AnswerMessageBox(IDOK); })
//       .Then([] { mfc::test::Click(*mfc::test::ActiveDialog(), IDOK); });
//   script.Start();
//   dialog.DoModal();
//   EXPECT_EQ(script.Failure(), "");
//
// A step that opens a modal window (a click that raises a box) returns only when that window
// ends, so the step after it already runs inside the new window's loop. A wait that times out
// records the failure and ends every modal window, so the test never hangs.
#include "platform/mfc/CDialog.h"

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <Qt>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mfc::test {

// The offscreen Qt application of the test process, set up as the program's entry point does
// (made on first use, kept until the process ends).
void EnsureApplication();

class Script {
public:
    Script& Then(std::function<void()> step);
    // Waits, up to timeoutMs, until condition holds.
    Script& WaitFor(std::function<bool()> condition, std::string what, int timeoutMs = 10000);
    void Start();
    bool Finished() const { return m_next >= m_steps.size() && m_failure.empty(); }
    // Empty while nothing failed.
    const std::string& Failure() const { return m_failure; }

private:
    struct Step {
        std::function<void()> action;
        std::function<bool()> condition;
        std::string what;
        int timeoutMs;
    };
    void Run(size_t index, int waitedMs);

    std::vector<Step> m_steps;
    // The timers of the steps go with the script.
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    size_t m_next = 0;
    std::string m_failure;
};

// The innermost dialog running modally, null when none is.
CDialog* ActiveDialog();
// Clicks a button as the user does (nothing when it is disabled); false without the control.
bool Click(CDialog& dialog, int id);
// Picks item index of a drop-down list as the user does, sending CBN_SELCHANGE.
bool SelectItem(CDialog& dialog, int id, int index);
// A key pressed and released on control id, which takes the focus first as after Tab (0: the
// dialog's focused control).
void PressKey(CDialog& dialog, Qt::Key key, int id = 0);
// The ids of the enabled controls that can take the focus (by Tab or by a click), in template
// order.
std::vector<int> FocusableControls(const CDialog& dialog);
// Closes a drop-down list's open list, if one is open.
void CloseOpenList();
// A middle-button click on the slider's channel, a fraction of its width from the left.
bool MiddleClickSlider(CDialog& dialog, int id, double fraction);
// Drags the slider's thumb through positions and lets it go.
bool DragSlider(CDialog& dialog, int id, const std::vector<int>& positions);
// A click in the slider's channel left (-1) or right (+1) of the thumb.
bool ClickSliderChannel(CDialog& dialog, int id, int direction);
// Chooses an item of the dialog's system menu (its context menu).
bool ChooseSystemMenuItem(CDialog& dialog, UINT id);
// The window's close box.
void PressCloseBox(CDialog& dialog);

// A dialog on any registered template that notes every button command (BN_CLICKED, from a
// click, Enter, Space or Esc) instead of acting on it, so where keys go can be seen without
// running a handler or ending the dialog.
class CommandProbe : public CDialogEx {
public:
    explicit CommandProbe(UINT templateId) : CDialogEx(templateId) { }
    std::vector<int> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The commands Enter, Space and Esc send from one control.
struct KeyCommands {
    std::vector<int> enter, space, escape;
    bool operator==(const KeyCommands&) const = default;
};

// Runs a CommandProbe on the template and presses each key on each control that can take the
// focus: the commands sent, by control id; focusable (when given) gets those controls in
// template order, failure the script's.
std::map<int, KeyCommands> PressEachKeyOnEachControl(
    UINT templateId, std::string& failure, std::vector<int>* focusable = nullptr);

struct ShownMessageBox {
    std::wstring caption;
    std::wstring text;
    QMessageBox::Icon icon;
    int buttons; // the number of buttons
};
// The message box shown modally now, if any.
std::optional<ShownMessageBox> ActiveMessageBox();
// Answers it with IDOK, IDCANCEL, IDYES or IDNO; false when no box is shown.
bool AnswerMessageBox(int answer);

// True while a file dialog runs modally.
bool IsFileDialogOpen();
// The folder it shows; empty when none is open.
std::filesystem::path FileDialogFolder();
// Chooses path in it (the dialog's own checks apply) or cancels it (nullopt).
bool AnswerFileDialog(const std::optional<std::filesystem::path>& path);

// Writes what the window shows as a PNG file.
bool WritePng(const CWnd& window, const std::filesystem::path& path);
// Compares the laid-out dialog with its template: client size, and for every template row
// its widget's kind, text and place in pixels. One line per difference.
std::vector<std::string> CompareWithTemplate(const CDialog& dialog);

} // namespace mfc::test
