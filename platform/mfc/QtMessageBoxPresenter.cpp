/*
 * Shows pending message boxes as Qt dialogs on the user-interface thread. Present and Dismiss act
 * at once when called on that thread. From another thread they push the box onto m_toShow or
 * m_toDismiss under m_mutex and post a queued Wake to the MessageBoxWakeup, whose callback runs
 * Drain on the user-interface thread. Drain takes both queues in one swap and closes dismissed
 * boxes before showing new ones. Show runs each dialog modally, records it in m_shown so Close can
 * end it, and hands the mapped button back through Answer.
 */
#include "platform/mfc/QtMessageBoxPresenter.h"

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/MessageBoxWindow.h"
#include "platform/mfc/QtText.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

namespace mfc {
namespace {

// A function-local static holds the one registered presenter; Register assigns it and Unregister
// resets it.
std::shared_ptr<QtMessageBoxPresenter>& Registered()
{
    static std::shared_ptr<QtMessageBoxPresenter> presenter;
    return presenter;
}

bool OnUiThread()
{
    // Without a QCoreApplication this is false, so Present and Dismiss queue instead of showing.
    return QCoreApplication::instance() != nullptr && QThread::currentThread() == QCoreApplication::instance()->thread();
}

QMessageBox::Icon IconOf(UINT type)
{
    // Only the icon bits count; any icon value not listed gives no icon.
    switch (type & MB_ICONMASK) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The owner: the named window while it lives, else the innermost modal dialog.
QWidget* OwnerOf(HWND owner)
{
    // A handle with no live window falls through to the modal dialogs, where back() is the one
    // opened last.
    if (CWnd* window = WindowFromHandle(owner))
        return window->Widget();
    const auto& modal = ModalDialogs();
    return modal.empty() ? nullptr : modal.back()->Widget();
}

int AnswerOf(int button)
{
    // Cancel, Yes and No map one to one; every other button maps to IDOK, including the Ok that
    // Close sends.
    switch (button) {
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return IDOK;
    }
}

} // namespace

void QtMessageBoxPresenter::Register()
{
    auto presenter = std::make_shared<QtMessageBoxPresenter>();
    std::weak_ptr<QtMessageBoxPresenter> weak = presenter;
    // The wakeup captures only a weak pointer, so a Wake that runs after the presenter is gone
    // finds nothing to drain.
    presenter->m_wakeup = new MessageBoxWakeup([weak] {
        if (auto alive = weak.lock())
            alive->Drain();
    });
    Registered() = presenter;
    platform::SetMessageBoxPresenter(presenter);
}

void QtMessageBoxPresenter::Unregister()
{
    // The platform presenter is cleared before this static reference is dropped.
    platform::SetMessageBoxPresenter(nullptr);
    Registered().reset();
}

QtMessageBoxPresenter::~QtMessageBoxPresenter()
{
    // deleteLater leaves the deletion to the event loop, where a queued Wake may still be pending
    // for this object.
    m_wakeup->deleteLater();
}

void QtMessageBoxPresenter::Present(const Box& box)
{
    if (OnUiThread()) {
        Show(box);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_toShow.push_back(box);
    }
    // Several calls can queue several Wakes; the later ones find both queues empty and do nothing.
    QMetaObject::invokeMethod(m_wakeup, "Wake", Qt::QueuedConnection);
}

void QtMessageBoxPresenter::Dismiss(const Box& box)
{
    if (OnUiThread()) {
        Close(box);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_toDismiss.push_back(box);
    }
    QMetaObject::invokeMethod(m_wakeup, "Wake", Qt::QueuedConnection);
}

void QtMessageBoxPresenter::Drain()
{
    std::vector<Box> toShow;
    std::vector<Box> toDismiss;
    {
        std::lock_guard lock(m_mutex);
        // The swap empties the shared queues while the lock is held only briefly, because Show
        // blocks in exec and Present on other threads must not wait on it.
        toShow.swap(m_toShow);
        toDismiss.swap(m_toDismiss);
    }
    // Dismissals go first, so a box already on the screen closes before newer boxes open; each
    // Show blocks until its dialog ends, so a batch appears one box at a time.
    for (const Box& box : toDismiss)
        Close(box);
    for (const Box& box : toShow)
        Show(box);
}

void QtMessageBoxPresenter::Close(const Box& box)
{
    // A box that is not on the screen is ignored.
    if (const auto shown = m_shown.find(box.get()); shown != m_shown.end())
        shown->second->done(QMessageBox::Ok);
}

void QtMessageBoxPresenter::Show(const Box& box)
{
    // A box released before its turn is not shown.
    if (box->IsAnswered())
        return;
    MessageBoxWindow message(IconOf(box->Type()), ToQt(box->Caption()), ToQt(box->Text()),
        QMessageBox::NoButton, OwnerOf(box->Owner()));
    // MB_OKCANCEL gives Ok and Cancel, MB_YESNO gives Yes and No with no escape button, and every
    // other type gives Ok alone.
    switch (box->Type() & MB_TYPEMASK) {
    case MB_OKCANCEL:
        message.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        message.setEscapeButton(QMessageBox::Cancel);
        break;
    case MB_YESNO:
        message.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        message.setStandardButtons(QMessageBox::Ok);
        message.setEscapeButton(QMessageBox::Ok);
        break;
    }
    // m_shown points at this stack dialog only while exec runs, and the entry is erased before the
    // dialog is destroyed, so a Close reached through a nested Drain never touches a dead window.
    m_shown[box.get()] = &message;
    const int button = message.exec();
    m_shown.erase(box.get());
    box->Answer(AnswerOf(button));
}

} // namespace mfc
