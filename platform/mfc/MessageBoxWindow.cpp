/*
 * Sets the size and position of a message box on each show the program makes. showEvent lets
 * QMessageBox size the box to its text first, then widens it to the width CaptionWidth measures
 * for the caption (capped at the screen's width), grows its height to match, and centres its frame
 * on the owner or the screen. Finally it clamps the frame to the screen's available area.
 */
#include "platform/mfc/MessageBoxWindow.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QLayout>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

namespace mfc {
namespace {

// The frame's edges, the window's icon and three title-bar buttons.
constexpr int kTitleBarRoom = 128;

// The free area of the screen the box belongs on: its owner's, else the one under the mouse.
QRect ScreenArea(const QWidget* owner)
{
    // The owner's screen, then the one under the cursor, then the primary one. Without any screen
    // the rect is empty, which skips both the width cap and the clamping below.
    QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

} // namespace

int MessageBoxWindow::CaptionWidth(const QString& caption)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    // A caption 200 pixels wide in the bold title font asks for 328.
    return QFontMetrics(font).horizontalAdvance(caption) + kTitleBarRoom;
}

void MessageBoxWindow::showEvent(QShowEvent* event)
{
    // Qt sizes the box to its text here.
    QMessageBox::showEvent(event);
    // Shows the window system causes, such as a restore, keep the box where it is.
    if (event->spontaneous())
        return;
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    const bool ownerShown = owner != nullptr && owner->isVisible() && !owner->isMinimized();
    const QRect area = ScreenArea(owner);
    // The cap keeps a long caption from making the box wider than the screen.
    const int wanted
        = area.isEmpty() ? CaptionWidth(windowTitle()) : std::min(CaptionWidth(windowTitle()), area.width());
    if (width() < wanted) {
        // Activating first makes the height-for-width answer reflect the current contents; the
        // height taken is never less than the current one.
        layout()->activate();
        const int height
            = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(wanted) : this->height();
        setFixedSize(wanted, std::max(height, this->height()));
    }
    QRect placed(QPoint(0, 0), frameGeometry().size());
    placed.moveCenter(ownerShown ? owner->frameGeometry().center() : area.center());
    if (!area.isEmpty()) {
        // Right and bottom first, then left and top, so a frame larger than the area keeps its
        // top-left corner inside.
        placed.moveRight(std::min(placed.right(), area.right()));
        placed.moveBottom(std::min(placed.bottom(), area.bottom()));
        placed.moveLeft(std::max(placed.left(), area.left()));
        placed.moveTop(std::max(placed.top(), area.top()));
    }
    move(placed.topLeft());
}

} // namespace mfc
