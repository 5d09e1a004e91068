#pragma once
// A window object: a C++ object bound to a Qt widget. Its handle (HWND) is the widget's
// address; once the widget is gone every call is a silent no-op that gives 0, FALSE or an
// empty text. Messages reach the object through SendMessage, which runs its message map and
// otherwise the default processing (Default()). User-interface thread only.
#include "platform/mfc/CString.h"
#include "platform/mfc/MessageMap.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CMenu;

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The window SetWindowPos places a window above all others with.
    static const CWnd wndTop;

    HWND GetSafeHwnd() const { return m_widget.data(); }
    QWidget* Widget() const { return m_widget.data(); }
    int GetDlgCtrlID() const { return m_controlId; }
    // The control object of child id: the member bound to it by DDX_Control, else the
    // framework's own object of the control's kind; null when the window has no such child.
    CWnd* GetDlgItem(int id) const;
    CWnd* GetParent() const { return m_pParent; }

    void SetWindowText(LPCTSTR text);
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    // Gives TRUE when the window was disabled before.
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags);
    void Invalidate(BOOL erase = TRUE);
    void SetFocus();

    // Runs the message through WindowProc on the calling (user-interface) thread.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queues the message for the event loop; dropped if the window is gone by then.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Sets the window icon; gives the previous icon of that size.
    HICON SetIcon(HICON icon, BOOL bigIcon);
    HICON GetIcon(BOOL bigIcon) const;
    // The window's system menu: the desktop's window menu cannot be extended, so its items
    // appear in the window's context menu (a right click on the window), and choosing one
    // sends WM_SYSCOMMAND. Null for a window without WS_SYSMENU.
    CMenu* GetSystemMenu(BOOL revert);

    // WM_TIMER every elapse milliseconds until KillTimer.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void* unused = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // A modal box owned by this window (platform/user's MessageBoxW).
    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

    // [framework] Binds this object to widget as child control id of parent.
    void Attach(QWidget* widget, int controlId, CWnd* parent);
    // [framework] Forgets the widget (it is being destroyed).
    void Detach();
    // [framework] Binds member to the child control id (DDX_Control); a no-op when there is
    // no such child.
    void BindControl(int id, CWnd& member);

protected:
    // Runs the message map, else routes an unhandled command to the application, else the
    // default processing.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default processing of the message being handled.
    LRESULT Default();

    // Base handlers: each runs the default processing.
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    void OnClose();
    void OnDestroy();
    void OnHScroll(UINT code, UINT position, CScrollBar* scrollBar);
    void OnTimer(UINT_PTR id);

    // [framework] Creates the framework's object for child control id.
    void AddChild(int id, std::unique_ptr<CWnd> control);
    // [framework] Detaches every child object and bound member.
    void DetachChildren();

    DWORD m_style = 0;

private:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    QPointer<QWidget> m_widget;
    int m_controlId = 0;
    CWnd* m_pParent = nullptr;
    std::vector<Message> m_messages;
    std::map<int, std::unique_ptr<CWnd>> m_children;
    std::map<int, CWnd*> m_bound;
    std::unique_ptr<CMenu> m_systemMenu;
    HICON m_icons[2] = {nullptr, nullptr};
    // Timers are children of the widget, so they go with it.
    std::map<UINT_PTR, QPointer<QObject>> m_timers;
    // The control that had the focus when the window was disabled.
    QPointer<QWidget> m_focusWhileEnabled;
};

// [framework] The window object of a live top-level handle; null once it is gone.
CWnd* WindowFromHandle(HWND handle);

// The application's main window (CWinApp::m_pMainWnd), null when there is none.
CWnd* AfxGetMainWnd();
