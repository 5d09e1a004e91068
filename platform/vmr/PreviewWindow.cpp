#include "platform/vmr/PreviewWindow.h"

#include "platform/dshow/VideoWindow.h"

#include <QCloseEvent>
#include <QImage>
#include <QPainter>

namespace vmr {

PreviewWindow::PreviewWindow(std::shared_ptr<LatestFrame> frames)
    : QWidget(nullptr, Qt::Window)
    , m_frames(std::move(frames))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetStyle(WS_CAPTION | WS_SYSMENU);
}

void PreviewWindow::SetStyle(LONG style)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    if (style & WS_CAPTION)
        flags |= Qt::WindowTitleHint;
    m_closeBox = (style & WS_SYSMENU) != 0;
    if (m_closeBox)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (flags != windowFlags()) {
        // Changing the flags hides a shown window; it is shown again as it was.
        setWindowFlags(flags);
        UpdateShown();
    }
    if (style & WS_VISIBLE)
        SetWanted(true);
}

void PreviewWindow::SetWanted(bool visible)
{
    m_wanted = visible;
    UpdateShown();
}

void PreviewWindow::SetRunning()
{
    m_running = true;
    UpdateShown();
}

void PreviewWindow::UpdateShown()
{
    setVisible(m_wanted && m_running);
}

void PreviewWindow::PostFrameWaiting()
{
    QMetaObject::invokeMethod(this, "TakeWaitingFrame", Qt::QueuedConnection);
}

void PreviewWindow::TakeWaitingFrame()
{
    // Taken even while hidden, so the slot is free for the next notification; the window
    // paints the frame once it shows.
    if (m_frames->Take(m_frame))
        update();
}

void PreviewWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_frame.pixels.empty()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // Top-down 32-bit pixels, normally of the window's size already: a plain copy.
    const QImage picture(reinterpret_cast<const uchar*>(m_frame.pixels.data()), m_frame.width, m_frame.height,
        m_frame.width * 4, QImage::Format_RGB32);
    if (picture.size() == size())
        painter.drawImage(0, 0, picture);
    else
        painter.drawImage(rect(), picture);
}

void PreviewWindow::resizeEvent(QResizeEvent* event)
{
    m_frames->SetTargetSize(width(), height());
    QWidget::resizeEvent(event);
}

void PreviewWindow::closeEvent(QCloseEvent* event)
{
    if (m_closeBox)
        event->accept();
    else
        event->ignore();
}

} // namespace vmr
