#include "platform/mfc/QtMessageBoxPresenter.h"

#include "platform/mfc/CWnd.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/QtText.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>

namespace mfc {
namespace {

std::shared_ptr<QtMessageBoxPresenter>& Registered()
{
    static std::shared_ptr<QtMessageBoxPresenter> presenter;
    return presenter;
}

bool OnUiThread()
{
    return QCoreApplication::instance() != nullptr && QThread::currentThread() == QCoreApplication::instance()->thread();
}

QMessageBox::Icon IconOf(UINT type)
{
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
    if (CWnd* window = WindowFromHandle(owner))
        return window->Widget();
    const auto& modal = ModalDialogs();
    return modal.empty() ? nullptr : modal.back()->Widget();
}

} // namespace

std::shared_ptr<QtMessageBoxPresenter> QtMessageBoxPresenter::Register()
{
    Registered() = std::make_shared<QtMessageBoxPresenter>();
    platform::SetMessageBoxPresenter(Registered());
    return Registered();
}

void QtMessageBoxPresenter::Unregister()
{
    platform::SetMessageBoxPresenter(nullptr);
    Registered().reset();
}

void QtMessageBoxPresenter::Present(const std::shared_ptr<platform::PendingMessageBox>& box)
{
    if (OnUiThread()) {
        Show(box);
        return;
    }
    auto self = shared_from_this();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [self, box] { self->Show(box); }, Qt::QueuedConnection);
}

void QtMessageBoxPresenter::Dismiss(const std::shared_ptr<platform::PendingMessageBox>& box)
{
    auto self = shared_from_this();
    auto close = [self, box] {
        std::lock_guard lock(self->m_mutex);
        if (const auto shown = self->m_shown.find(box.get()); shown != self->m_shown.end())
            shown->second->done(QMessageBox::Ok);
    };
    if (OnUiThread())
        close();
    else if (QCoreApplication::instance() != nullptr)
        QMetaObject::invokeMethod(QCoreApplication::instance(), close, Qt::QueuedConnection);
}

void QtMessageBoxPresenter::Show(const std::shared_ptr<platform::PendingMessageBox>& box)
{
    if (box->IsAnswered())
        return;
    QMessageBox message(IconOf(box->Type()), ToQt(box->Caption()), ToQt(box->Text()), QMessageBox::NoButton,
        OwnerOf(box->Owner()));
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
    {
        std::lock_guard lock(m_mutex);
        m_shown[box.get()] = &message;
    }
    const int button = message.exec();
    {
        std::lock_guard lock(m_mutex);
        m_shown.erase(box.get());
    }
    switch (button) {
    case QMessageBox::Cancel:
        box->Answer(IDCANCEL);
        break;
    case QMessageBox::Yes:
        box->Answer(IDYES);
        break;
    case QMessageBox::No:
        box->Answer(IDNO);
        break;
    default:
        box->Answer(IDOK);
        break;
    }
}

} // namespace mfc
