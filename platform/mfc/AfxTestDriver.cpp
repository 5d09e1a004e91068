/*
 * Test helpers that drive dialogs as a user would, with no screen. Script keeps a list of action
 * and wait steps. It runs them one at a time from timers parented to its own QObject, so later
 * steps keep firing inside whatever modal loops earlier actions open. A wait that times out ends
 * every modal dialog, so DoModal returns. The other helpers find a control by id through
 * GetDlgItem and drive its Qt widget directly, or answer the active modal QMessageBox or
 * QFileDialog. CompareWithTemplate matches each child's templateIndex property to a row of the
 * dialog template.
 */
#include "platform/mfc/AfxTestDriver.h"

#include "platform/mfc/AfxRuntime.h"
#include "platform/mfc/ControlWidgets.h"
#include "platform/mfc/DialogUnits.h"
#include "platform/mfc/DialogWidget.h"
#include "platform/mfc/QtText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <sstream>

namespace mfc::test {

// A second call finds the existing instance and does nothing.
void EnsureApplication()
{
    if (QApplication::instance() != nullptr)
        return;
    // Qt picks its platform plugin when the application is constructed, so this must come first;
    // any value already in the environment is overwritten.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // These are static because QApplication keeps references to argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    // Kept for the whole process: Qt allows one application object.
    new QApplication(argc, argv);
    // Same set-up as the program's entry point, but no signal handlers are installed.
    AfxStartUserInterface();
}

namespace {

// Ends every modal window, innermost first.
void EndAllModal()
{
    // At most 32 rounds. The loop stops at the first active modal widget that is null or is not a
    // QDialog.
    for (int guard = 0; guard < 32; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (dialog == nullptr)
            return;
        // done hides the dialog with result IDCANCEL, and processing events lets the window
        // beneath become the active modal one before the next round.
        dialog->done(IDCANCEL);
        QCoreApplication::processEvents();
    }
}

// Null when the id names no control or its widget is not a W.
template <class W> W* Control(CDialog& dialog, int id)
{
    const CWnd* item = dialog.GetDlgItem(id);
    return item != nullptr ? qobject_cast<W*>(item->Widget()) : nullptr;
}

} // namespace

Script& Script::Then(std::function<void()> step)
{
    // An action step has no condition; Run tells the two kinds apart by that.
    m_steps.push_back({std::move(step), nullptr, {}, 0});
    return *this;
}

Script& Script::WaitFor(std::function<bool()> condition, std::string what, int timeoutMs)
{
    m_steps.push_back({nullptr, std::move(condition), std::move(what), timeoutMs});
    return *this;
}

void Script::Start()
{
    // A zero delay still waits for the event loop to turn, which happens inside the caller's
    // DoModal. The timer is owned by m_context, so destroying the Script cancels timers still
    // pending.
    QTimer::singleShot(0, m_context.get(), [this] { Run(0, 0); });
}

void Script::Run(size_t index, int waitedMs)
{
    // Recording the index here lets Finished report true only when Run has reached past the last
    // step with no failure.
    m_next = index;
    // Once a failure is recorded, every later call stops at once.
    if (index >= m_steps.size() || !m_failure.empty())
        return;
    const Step& step = m_steps[index];
    if (step.condition) {
        // When the condition holds, the next step is queued with its waited time reset to 0.
        if (step.condition()) {
            QTimer::singleShot(0, m_context.get(), [this, index] { Run(index + 1, 0); });
        } else if (waitedMs >= step.timeoutMs) {
            m_failure = "timed out waiting for " + step.what;
            // Ending the modal windows lets DoModal return, so the test can read Failure instead
            // of hanging.
            EndAllModal();
        } else {
            QTimer::singleShot(10, m_context.get(), [this, index, waitedMs] { Run(index, waitedMs + 10); });
        }
        return;
    }
    // Scheduled first, so it runs inside a modal loop the step may open.
    QTimer::singleShot(0, m_context.get(), [this, index] { Run(index + 1, 0); });
    step.action();
}

CDialog* ActiveDialog()
{
    // The last entry of ModalDialogs is taken as the innermost.
    const auto& modal = ModalDialogs();
    return modal.empty() ? nullptr : modal.back();
}

bool Click(CDialog& dialog, int id)
{
    // Covers push buttons, check boxes and radio buttons. A disabled button ignores the click, but
    // true is still returned.
    auto* button = Control<QAbstractButton>(dialog, id);
    if (button == nullptr)
        return false;
    button->click();
    return true;
}

bool SelectItem(CDialog& dialog, int id, int index)
{
    auto* combo = Control<QComboBox>(dialog, id);
    // Out-of-range indexes and disabled lists are refused.
    if (combo == nullptr || index < 0 || index >= combo->count() || !combo->isEnabled())
        return false;
    combo->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt raises only for a user's choice, so
    // it is emitted here.
    emit combo->activated(index);
    return true;
}

void PressKey(CDialog& dialog, Qt::Key key, int id)
{
    // If id is nonzero the target is that control's widget, or null without one; if id is 0 it is
    // the dialog's focused child. A null target falls back to the dialog widget itself, with no
    // focus change.
    QWidget* target = id != 0 ? (dialog.GetDlgItem(id) != nullptr ? dialog.GetDlgItem(id)->Widget() : nullptr)
                              : dialog.Widget()->focusWidget();
    if (target == nullptr)
        target = dialog.Widget();
    else
        target->setFocus(Qt::TabFocusReason);
    QTest::keyClick(target, key);
}

std::vector<int> FocusableControls(const CDialog& dialog)
{
    std::vector<int> ids;
    const DialogTemplate* dialogTemplate = dialog.Template();
    if (dialogTemplate == nullptr)
        return ids;
    for (const ControlTemplate& control : dialogTemplate->controls) {
        // IDC_STATIC rows are never looked up or listed.
        const CWnd* item = control.id != IDC_STATIC ? dialog.GetDlgItem(control.id) : nullptr;
        const QWidget* widget = item != nullptr ? item->Widget() : nullptr;
        // Both Tab and click focus count, since only Qt::NoFocus is excluded.
        if (widget != nullptr && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus)
            ids.push_back(control.id);
    }
    return ids;
}

void CloseOpenList()
{
    // An open drop-down list is the active popup; closing it keeps it from taking the keys pressed
    // next.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

LRESULT CommandProbe::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Button commands are recorded and answered with 0 without reaching the base class, so no
    // handler runs and Enter or Esc does not end the probe; every other message goes on to
    // CDialogEx.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        commands.push_back(LOWORD(wParam));
        return 0;
    }
    return CDialogEx::WindowProc(message, wParam, lParam);
}

std::map<int, KeyCommands> PressEachKeyOnEachControl(
    UINT templateId, std::string& failure, std::vector<int>* focusable)
{
    std::map<int, KeyCommands> sent;
    CommandProbe probe(templateId);
    Script script;
    script
        .Then([&] {
            const std::vector<int> ids = FocusableControls(probe);
            if (focusable != nullptr)
                *focusable = ids;
            for (const int id : ids) {
                // For each control every key starts from an empty record. For example, Return on
                // control 1084 stores its commands in sent[1084].enter.
                for (const auto& [key, commands] : {std::pair {Qt::Key_Return, &KeyCommands::enter},
                         std::pair {Qt::Key_Space, &KeyCommands::space},
                         std::pair {Qt::Key_Escape, &KeyCommands::escape}}) {
                    probe.commands.clear();
                    PressKey(probe, key, id);
                    CloseOpenList();
                    sent[id].*commands = probe.commands;
                }
            }
        })
        .Then([&] { probe.EndDialog(IDOK); });
    script.Start();
    probe.DoModal();
    // Read after DoModal returns, when no step can still run.
    failure = script.Failure();
    return sent;
}

bool DragSlider(CDialog& dialog, int id, const std::vector<int>& positions)
{
    auto* slider = Control<mfc::SliderWidget>(dialog, id);
    if (slider == nullptr)
        return false;
    // With the slider held down, each position change is reported as a drag; releasing it
    // afterwards ends the drag.
    slider->setSliderDown(true);
    for (int position : positions)
        slider->setSliderPosition(position);
    slider->setSliderDown(false);
    return true;
}

bool MiddleClickSlider(CDialog& dialog, int id, double fraction)
{
    auto* slider = Control<mfc::SliderWidget>(dialog, id);
    if (slider == nullptr)
        return false;
    // The fraction is taken of the width and truncated, at half the height. A 200-pixel slider
    // with 0.25 is clicked at x 50.
    const QPoint at(static_cast<int>(slider->width() * fraction), slider->height() / 2);
    QTest::mouseClick(slider, Qt::MiddleButton, Qt::NoModifier, at);
    return true;
}

bool ClickSliderChannel(CDialog& dialog, int id, int direction)
{
    auto* slider = Control<mfc::SliderWidget>(dialog, id);
    if (slider == nullptr)
        return false;
    // A direction of 0 counts as right.
    slider->triggerAction(direction < 0 ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd);
    return true;
}

bool ChooseSystemMenuItem(CDialog& dialog, UINT id)
{
    auto* widget = qobject_cast<mfc::DialogWidget*>(dialog.Widget());
    // The menu is built fresh for this call and deleted here.
    QMenu* menu = widget != nullptr ? widget->CreateSystemMenu() : nullptr;
    if (menu == nullptr)
        return false;
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
        // Separators are skipped, and actions are matched on the command id in their data; if
        // several match, the last one wins.
        if (!action->isSeparator() && action->data().toULongLong() == id)
            chosen = action;
    }
    if (chosen != nullptr)
        chosen->trigger();
    delete menu;
    return chosen != nullptr;
}

void PressCloseBox(CDialog& dialog)
{
    // close() sends the widget a close event, as the close box does.
    if (QWidget* widget = dialog.Widget())
        widget->close();
}

std::optional<ShownMessageBox> ActiveMessageBox()
{
    // Only a QMessageBox that is the active modal widget counts.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr)
        return std::nullopt;
    return ShownMessageBox{FromQt(box->windowTitle()), FromQt(box->text()), box->icon(),
        static_cast<int>(box->buttons().size())};
}

bool AnswerMessageBox(int answer)
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr)
        return false;
    // Any answer other than IDCANCEL, IDYES or IDNO, IDOK included, maps to Ok. A box without the
    // wanted button gives false.
    const QMessageBox::StandardButton wanted = answer == IDCANCEL ? QMessageBox::Cancel
        : answer == IDYES                                       ? QMessageBox::Yes
        : answer == IDNO                                        ? QMessageBox::No
                                                                : QMessageBox::Ok;
    QAbstractButton* button = box->button(wanted);
    if (button == nullptr)
        return false;
    button->click();
    return true;
}

bool IsFileDialogOpen()
{
    return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr;
}

std::filesystem::path FileDialogFolder()
{
    const auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    return dialog != nullptr ? std::filesystem::path(dialog->directory().absolutePath().toStdString())
                             : std::filesystem::path();
}

bool AnswerFileDialog(const std::optional<std::filesystem::path>& path)
{
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr)
        return false;
    if (!path) {
        dialog->reject();
        return true;
    }
    // As the user types the path into the name field.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name == nullptr)
        return false;
    name->setText(QString::fromStdString(path->string()));
    // accept() runs the dialog's own checks (an existing file for OFN_FILEMUSTEXIST).
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    return true;
}

bool WritePng(const CWnd& window, const std::filesystem::path& path)
{
    QWidget* widget = window.Widget();
    if (widget == nullptr)
        return false;
    // create_directories throws filesystem_error when the folder cannot be made.
    std::filesystem::create_directories(path.parent_path());
    // grab renders the widget's current contents into a pixmap.
    return widget->grab().save(QString::fromStdString(path.string()), "PNG");
}

namespace {

bool KindMatches(const QWidget* widget, ControlKind kind)
{
    switch (kind) {
    case ControlKind::PushButton:
        return qobject_cast<const QPushButton*>(widget) != nullptr;
    case ControlKind::CheckBox:
        return qobject_cast<const QCheckBox*>(widget) != nullptr;
    case ControlKind::RadioButton:
        return qobject_cast<const QRadioButton*>(widget) != nullptr;
    case ControlKind::GroupBox:
        return qobject_cast<const QGroupBox*>(widget) != nullptr;
    case ControlKind::StaticText:
    case ControlKind::Picture:
        // Static text and pictures are both shown as QLabel.
        return qobject_cast<const QLabel*>(widget) != nullptr;
    case ControlKind::Edit:
        return qobject_cast<const QLineEdit*>(widget) != nullptr;
    case ControlKind::DropDownList:
        return qobject_cast<const QComboBox*>(widget) != nullptr;
    case ControlKind::Slider:
        return qobject_cast<const SliderWidget*>(widget) != nullptr;
    }
    // Reached only for a value outside the enumeration.
    return false;
}

QString ShownText(const QWidget* widget)
{
    // Only buttons, labels and group boxes give a text; every other widget compares as empty.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return {};
}

std::string Describe(size_t index, const ControlTemplate& control)
{
    std::ostringstream out;
    out << "row " << index << " (id " << control.id << ")";
    return out.str();
}

std::string RectText(const QRect& r)
{
    std::ostringstream out;
    out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return out.str();
}

} // namespace

std::vector<std::string> CompareWithTemplate(const CDialog& dialog)
{
    std::vector<std::string> differences;
    const DialogTemplate* dialogTemplate = dialog.Template();
    QWidget* window = dialog.Widget();
    if (dialogTemplate == nullptr || window == nullptr)
        return {"the dialog is not on the screen"};
    const DialogFont font = MakeDialogFont(dialogTemplate->fontFace, dialogTemplate->pointSize);
    // Converted at the origin, so only the client size is compared with the window.
    const QRect client = DialogUnitsToPixels(font, 0, 0, dialogTemplate->cx, dialogTemplate->cy);
    if (window->size() != client.size())
        differences.push_back("client size " + RectText(window->rect()) + ", template " + RectText(client));
    if (window->windowTitle() != ToQt(dialogTemplate->caption))
        differences.push_back("caption \"" + window->windowTitle().toStdString() + "\"");

    std::vector<QWidget*> rows(dialogTemplate->controls.size(), nullptr);
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Children without the property are not template rows and are ignored.
        const QVariant index = child->property("templateIndex");
        if (!index.isValid())
            continue;
        // A negative index becomes a huge size_t here: -1 turns into SIZE_MAX and is reported as
        // belonging to no row.
        const auto row = static_cast<size_t>(index.toInt());
        if (row >= rows.size() || rows[row] != nullptr)
            differences.push_back("a widget for no template row or a second for row " + std::to_string(row));
        else
            rows[row] = child;
    }
    for (size_t index = 0; index < rows.size(); ++index) {
        const ControlTemplate& control = dialogTemplate->controls[index];
        const QWidget* widget = rows[index];
        const std::string name = Describe(index, control);
        if (widget == nullptr) {
            differences.push_back(name + ": no widget");
            continue;
        }
        if (!KindMatches(widget, control.kind))
            differences.push_back(name + ": wrong kind of widget");
        // Text is not compared for pictures, edits, drop-down lists or sliders.
        if (control.kind != ControlKind::Picture && control.kind != ControlKind::Edit
            && control.kind != ControlKind::DropDownList && control.kind != ControlKind::Slider
            && ShownText(widget) != DisplayText(control))
            differences.push_back(name + ": text \"" + ShownText(widget).toStdString() + "\"");
        const QRect expected = DialogUnitsToPixels(font, control.x, control.y, control.cx, control.cy);
        const QRect actual = widget->geometry();
        // A picture must match only its top-left corner, and a drop-down list its top-left corner
        // and width but not its height; every other kind must match its rectangle exactly.
        const bool placed = control.kind == ControlKind::Picture ? actual.topLeft() == expected.topLeft()
            : control.kind == ControlKind::DropDownList
            ? actual.topLeft() == expected.topLeft() && actual.width() == expected.width()
            : actual == expected;
        if (!placed)
            differences.push_back(name + ": at " + RectText(actual) + ", template " + RectText(expected));
        // In dialog units: a control that reaches the client edge exactly may round one pixel
        // past it.
        if (control.x < 0 || control.y < 0 || control.x + control.cx > dialogTemplate->cx
            || control.y + control.cy > dialogTemplate->cy)
            differences.push_back(name + ": outside the client area at " + RectText(actual));
    }
    return differences;
}

} // namespace mfc::test
