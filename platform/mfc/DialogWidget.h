#pragma once
// [framework] The Qt window of a dialog. It turns the window's events into the dialog's
// messages: Enter and Esc as the dialog manager sends them, the close box as WM_CLOSE, a
// right click as the system menu, painting as WM_PAINT.
#include <QDialog>

class CWnd;
class QMenu;

namespace mfc {

class DialogWidget : public QDialog {
    Q_OBJECT
public:
    // defaultId: the id Enter sends when no push button has the focus (the template's default
    // button, else IDOK).
    DialogWidget(CWnd* owner, int defaultId, QWidget* parent, Qt::WindowFlags flags);

    // The system menu as a popup whose items send WM_SYSCOMMAND; null without one. The
    // caller owns it.
    QMenu* CreateSystemMenu();
    // True while a paint event runs (a paint context may draw then).
    bool IsPainting() const { return m_painting; }

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Command(int id);

    CWnd* m_owner;
    int m_defaultId;
    bool m_painting = false;
};

} // namespace mfc
