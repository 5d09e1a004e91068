/*
 * Turns the Qt events of a dialog window into messages sent synchronously to the owning CWnd, so
 * the owner's message map decides what each one does. Enter and Esc become WM_COMMAND with
 * BN_CLICKED, the close box becomes WM_CLOSE, and a right click pops up the owner's system menu,
 * whose items send WM_SYSCOMMAND. Each paint event is followed by WM_PAINT. Neither reject nor the
 * close box ends the dialog here; that is left to the owner's handlers.
 */
#include "platform/mfc/DialogWidget.h"

#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/QtText.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

namespace mfc {

DialogWidget::DialogWidget(CWnd* owner, int defaultId, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_owner(owner), m_defaultId(defaultId)
{
}

void DialogWidget::Command(int id)
{
    // The id goes in the low word and BN_CLICKED in the high word, the two words DispatchToMap
    // compares, so an ON_BN_CLICKED entry for id handles it; lParam 0 names no control window.
    m_owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(BN_CLICKED)), 0);
}

void DialogWidget::reject()
{
    // QDialog::reject is not called, so the IDCANCEL handler decides whether the dialog ends.
    Command(IDCANCEL);
}

void DialogWidget::keyPressEvent(QKeyEvent* event)
{
    // Keypad Enter carries KeypadModifier, so that bit is masked out. With Shift, Ctrl or Alt
    // held, the key falls through to QWidget.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        // The focused push button takes Enter; any other control passes it to the default.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget());
            button != nullptr && button->isEnabled())
            button->click();
        else
            Command(m_defaultId);
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        event->accept();
        Command(IDCANCEL);
        return;
    }
    // Not QDialog's handling: its default-button rules are not the dialog manager's.
    QWidget::keyPressEvent(event);
}

void DialogWidget::closeEvent(QCloseEvent* event)
{
    // The window stays until the dialog ends itself.
    event->ignore();
    // The owner's WM_CLOSE handler decides what closing means.
    m_owner->SendMessage(WM_CLOSE);
}

QMenu* DialogWidget::CreateSystemMenu()
{
    CMenu* systemMenu = m_owner->GetSystemMenu(FALSE);
    if (systemMenu == nullptr)
        return nullptr;
    auto* menu = new QMenu(this);
    for (const CMenu::Item& item : systemMenu->Items()) {
        if (item.flags & MF_SEPARATOR) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(ToQt(item.text));
        action->setData(QVariant::fromValue<qulonglong>(item.id));
        // Copied by value so the lambda does not refer to the loop's item after the loop.
        CWnd* owner = m_owner;
        const UINT_PTR id = item.id;
        connect(action, &QAction::triggered, this, [owner, id] { owner->SendMessage(WM_SYSCOMMAND, id, 0); });
    }
    return menu;
}

void DialogWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateSystemMenu();
    if (menu == nullptr)
        return;
    // exec blocks until the menu closes, and the menu is deleted at once, taking its actions and
    // their connections with it.
    menu->exec(event->globalPos());
    delete menu;
}

void DialogWidget::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // QDialog paints first, so the owner's WM_PAINT drawing lands on top; the flag is up only for
    // the synchronous SendMessage.
    m_painting = true;
    m_owner->SendMessage(WM_PAINT);
    m_painting = false;
}

} // namespace mfc
