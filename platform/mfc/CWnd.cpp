/*
 * Maps the framework's window calls onto a Qt widget held through QPointer, so each call first
 * checks whether the widget still exists. Messages go through WindowProc, which keeps a stack of
 * the messages in progress so that Default() can run DefWindowProc for the current one. Top-level
 * objects are registered in LiveWindows from Attach until Detach or destruction, which is what
 * WindowFromHandle searches. A child control is either a framework-owned object added by AddChild
 * or a program member bound by BindControl to the same widget, and GetDlgItem prefers the bound
 * member.
 */
#include "platform/mfc/CWnd.h"

#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/QtText.h"
#include "platform/mfc/WindowIcons.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <set>

namespace {

// Top-level windows alive, for handles that outlive their window (a message box's owner).
std::set<const CWnd*>& LiveWindows()
{
    // Holds window objects, not widgets; an entry leaves the set in Detach or in the destructor.
    static std::set<const CWnd*> windows;
    return windows;
}

QString WidgetText(const QWidget* widget)
{
    // Checked kind by kind; a non-window widget of any other kind has no text.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return widget->isWindow() ? widget->windowTitle() : QString();
}

} // namespace

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

const CWnd CWnd::wndTop;

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // Keeps WindowFromHandle from ever returning a destroyed object.
    LiveWindows().erase(this);
}

CWnd* WindowFromHandle(HWND handle)
{
    for (const CWnd* window : LiveWindows()) {
        // Because of the null check, an object whose widget is gone, and whose handle therefore
        // reads as null, never matches.
        if (window->GetSafeHwnd() == handle && handle != nullptr)
            return const_cast<CWnd*>(window);
    }
    return nullptr;
}

CWnd* AfxGetMainWnd()
{
    CWinApp* app = AfxGetApp();
    return app != nullptr ? app->m_pMainWnd : nullptr;
}

void CWnd::Attach(QWidget* widget, int controlId, CWnd* parent)
{
    m_widget = widget;
    m_controlId = controlId;
    m_pParent = parent;
    // Only top-level objects are registered: those with no parent, or whose widget is itself a
    // window.
    if (parent == nullptr || widget->isWindow())
        LiveWindows().insert(this);
}

void CWnd::Detach()
{
    // Bound members are detached before the owned child objects are destroyed.
    DetachChildren();
    LiveWindows().erase(this);
    m_timers.clear();
    m_systemMenu.reset();
    m_widget = nullptr;
    m_pParent = nullptr;
}

void CWnd::AddChild(int id, std::unique_ptr<CWnd> control)
{
    // Replaces, and so destroys, any earlier object with the same id.
    m_children[id] = std::move(control);
}

void CWnd::DetachChildren()
{
    // Bound members are not owned, so they are detached rather than destroyed; the owned child
    // objects go with the map.
    for (auto& [id, member] : m_bound)
        member->Detach();
    m_bound.clear();
    m_children.clear();
}

void CWnd::BindControl(int id, CWnd& member)
{
    const auto child = m_children.find(id);
    // Does nothing when the child is unknown or its widget is already gone; on success both
    // objects share one widget.
    if (child == m_children.end() || child->second->Widget() == nullptr)
        return;
    member.Attach(child->second->Widget(), id, this);
    m_bound[id] = &member;
}

CWnd* CWnd::GetDlgItem(int id) const
{
    // A bound member wins over the framework's object for the same id.
    if (const auto bound = m_bound.find(id); bound != m_bound.end())
        return bound->second;
    const auto child = m_children.find(id);
    return child == m_children.end() ? nullptr : child->second.get();
}

void CWnd::SetWindowText(LPCTSTR text)
{
    QWidget* widget = Widget();
    if (widget == nullptr)
        return;
    const QString value = mfc::ToQt(text);
    // Mirrors WidgetText, with the same kinds in the same order; any other non-window widget
    // ignores the text.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(value);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(value);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(value);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(value);
    else if (widget->isWindow())
        widget->setWindowTitle(value);
}

void CWnd::GetWindowText(CString& text) const
{
    text = Widget() != nullptr ? CString(mfc::FromQt(WidgetText(Widget()))) : CString();
}

int CWnd::GetWindowTextLength() const
{
    // Counted in wchar_t units after conversion, not in QString's UTF-16 units.
    return Widget() != nullptr ? static_cast<int>(WidgetText(Widget()).toStdWString().size()) : 0;
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    QWidget* widget = Widget();
    if (widget == nullptr)
        return FALSE;
    // The focus is saved only on the step from enabled to disabled, so disabling twice keeps the
    // first saved control.
    const BOOL wasDisabled = widget->isEnabled() ? FALSE : TRUE;
    // Disabling a window takes the focus from its control; enabling it again gives it back.
    if (widget->isWindow() && !enable && !wasDisabled)
        m_focusWhileEnabled = widget->focusWidget();
    widget->setEnabled(enable != FALSE);
    // The focus is restored only once, and QPointer skips a control destroyed in the meantime.
    if (enable && m_focusWhileEnabled) {
        m_focusWhileEnabled->setFocus(Qt::OtherFocusReason);
        m_focusWhileEnabled = nullptr;
    }
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return Widget() != nullptr && Widget()->isEnabled() ? TRUE : FALSE;
}

BOOL CWnd::ShowWindow(int command)
{
    QWidget* widget = Widget();
    if (widget == nullptr)
        return FALSE;
    // Returns the visibility before the command.
    const BOOL wasVisible = widget->isVisible() ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        widget->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        widget->showMinimized();
        break;
    case SW_RESTORE:
        widget->showNormal();
        break;
    // Commands not listed above are all treated as a plain show.
    default:
        widget->show();
        break;
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    return Widget() != nullptr && Widget()->isVisible() ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const
{
    return Widget() != nullptr && Widget()->isMinimized() ? TRUE : FALSE;
}

void CWnd::GetClientRect(LPRECT rect) const
{
    // The client origin is always (0, 0), and with no widget the rectangle is all zeros; rect must
    // not be null.
    const QRect r = Widget() != nullptr ? Widget()->rect() : QRect();
    *rect = RECT{0, 0, r.width(), r.height()};
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    const QWidget* widget = Widget();
    if (widget == nullptr) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    // A top-level window reports its frame, decorations included, at its own position. A child
    // reports its own size at its screen position: a child at (10, 20) in a window whose client
    // area starts on screen at (100, 200) gives left 110, top 220.
    const QRect frame = widget->isWindow() ? widget->frameGeometry() : widget->geometry();
    const QPoint origin = widget->isWindow() ? frame.topLeft() : widget->mapToGlobal(QPoint(0, 0));
    *rect = RECT{origin.x(), origin.y(), origin.x() + frame.width(), origin.y() + frame.height()};
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL)
{
    if (QWidget* widget = Widget()) {
        // These are the widget's own Qt coordinates, relative to the parent for a child; the
        // repaint flag is ignored.
        widget->move(x, y);
        widget->resize(width, height);
    }
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags)
{
    QWidget* widget = Widget();
    if (widget == nullptr)
        return FALSE;
    if ((flags & SWP_NOMOVE) == 0)
        widget->move(x, y);
    if ((flags & SWP_NOSIZE) == 0)
        widget->resize(width, height);
    // Only wndTop, compared by address, changes the z-order; any other insertAfter is ignored.
    if ((flags & SWP_NOZORDER) == 0 && insertAfter == &wndTop)
        widget->raise();
    // Show comes before hide, so with both flags set the widget ends up hidden.
    if ((flags & SWP_SHOWWINDOW) != 0)
        widget->show();
    if ((flags & SWP_HIDEWINDOW) != 0)
        widget->hide();
    return TRUE;
}

void CWnd::Invalidate(BOOL)
{
    if (QWidget* widget = Widget())
        widget->update();
}

void CWnd::SetFocus()
{
    if (QWidget* widget = Widget())
        widget->setFocus(Qt::OtherFocusReason);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Synchronous: the handler runs before this returns.
    return WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* widget = Widget();
    if (widget == nullptr)
        return FALSE;
    QPointer<QWidget> alive(widget);
    // The widget is the timer's context, so Qt drops the call if the widget is destroyed; the
    // alive check repeats that guard inside the lambda.
    QTimer::singleShot(0, widget, [this, alive, message, wParam, lParam] {
        if (alive)
            SendMessage(message, wParam, lParam);
    });
    return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A stack, because a handler may send further messages; Default() reads the top entry.
    m_messages.push_back({message, wParam, lParam});
    LRESULT result = 0;
    if (!DispatchToMap(message, wParam, lParam, &result)) {
        CWinApp* app = AfxGetApp();
        // A command the window does not handle goes on to the application.
        if (message != WM_COMMAND || app == nullptr || !app->DispatchToMap(message, wParam, lParam, &result))
            result = DefWindowProc(message, wParam, lParam);
    }
    m_messages.pop_back();
    return result;
}

LRESULT CWnd::Default()
{
    // Outside any handler there is no current message, so nothing runs.
    if (m_messages.empty())
        return 0;
    const Message current = m_messages.back();
    return DefWindowProc(current.message, current.wParam, current.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* widget = Widget();
    switch (message) {
    case WM_SYSCOMMAND:
        // The low four bits are masked off, since system command ids use only the upper bits.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // Goes through SendMessage, so a WM_CLOSE handler in the message map runs before the
            // default hide.
            return SendMessage(WM_CLOSE);
        case SC_MINIMIZE:
            if (widget != nullptr)
                widget->showMinimized();
            return 0;
        case SC_RESTORE:
            if (widget != nullptr)
                widget->showNormal();
            return 0;
        default:
            return 0;
        }
    case WM_CLOSE:
        // The default close only hides the widget; it does not destroy it.
        if (widget != nullptr)
            widget->hide();
        return 0;
    case WM_SETICON:
        // wParam picks the slot and lParam carries the icon; the previous icon of that slot is
        // returned.
        return reinterpret_cast<LRESULT>(SetIcon(reinterpret_cast<HICON>(lParam), wParam == ICON_BIG ? TRUE : FALSE));
    default:
        return 0;
    }
}

void CWnd::OnSysCommand(UINT, LPARAM)
{
    // Each base handler runs the default for the message in progress, so a derived OnSysCommand
    // that calls this one still gets the close, minimize and restore handling.
    Default();
}

void CWnd::OnPaint()
{
    Default();
}

void CWnd::OnClose()
{
    // Through DefWindowProc this hides the window.
    Default();
}

void CWnd::OnDestroy()
{
    Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar*)
{
    Default();
}

void CWnd::OnTimer(UINT_PTR)
{
    Default();
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    // Slot 1 holds the big icon and slot 0 the small one.
    HICON& slot = m_icons[bigIcon ? 1 : 0];
    const HICON previous = slot;
    slot = icon;
    if (QWidget* widget = Widget(); widget != nullptr && widget->isWindow())
        widget->setWindowIcon(mfc::IconOf(m_icons[1] != nullptr ? m_icons[1] : m_icons[0]));
    return previous;
}

HICON CWnd::GetIcon(BOOL bigIcon) const
{
    return m_icons[bigIcon ? 1 : 0];
}

CMenu* CWnd::GetSystemMenu(BOOL revert)
{
    if (Widget() == nullptr || (m_style & WS_SYSMENU) == 0)
        return nullptr;
    // Built on first use, with items that follow m_style at that moment; revert rebuilds them but
    // returns null.
    if (!m_systemMenu || revert) {
        m_systemMenu = std::make_unique<CMenu>();
        // Minimize is offered only to non-child windows with a minimize box; Close is always
        // added.
        if ((m_style & WS_MINIMIZEBOX) != 0 && (m_style & WS_CHILD) == 0)
            m_systemMenu->AppendMenu(MF_STRING, SC_MINIMIZE, L"Mi&nimize");
        m_systemMenu->AppendMenu(MF_STRING, SC_CLOSE, L"&Close\tAlt+F4");
    }
    return revert ? nullptr : m_systemMenu.get();
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void*)
{
    QWidget* widget = Widget();
    if (widget == nullptr)
        return 0;
    // One timer per id: an existing timer with this id is replaced.
    KillTimer(id);
    auto* timer = new QTimer(widget);
    QObject::connect(timer, &QTimer::timeout, widget, [this, id] { SendMessage(WM_TIMER, id, 0); });
    // elapse is cast to int for QTimer.
    timer->start(static_cast<int>(elapse));
    m_timers[id] = timer;
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    const auto found = m_timers.find(id);
    if (found == m_timers.end())
        return FALSE;
    // The pointer may already be null if the widget took the timer with it, and deleting null does
    // nothing.
    delete found->second.data();
    m_timers.erase(found);
    return TRUE;
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type)
{
    const CWinApp* app = AfxGetApp();
    // The caption falls back to the application name, then to "Error".
    const wchar_t* title = caption != nullptr ? caption : app != nullptr ? app->m_pszAppName : L"Error";
    return MessageBoxW(GetSafeHwnd(), text, title, type);
}

int GetSystemMetrics(int index)
{
    // Only the icon sizes are known, both 32; every other index gives 0.
    switch (index) {
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    default:
        return 0;
    }
}
