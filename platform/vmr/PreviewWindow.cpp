#include "platform/vmr/PreviewWindow.h"

#include "platform/dshow/VideoWindow.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QPaintEngine>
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
    // Taken even while hidden, so the slot is free for the next notice; a hidden window keeps
    // the picture rather than the frame, which upstream's buffers are better without.
    if (!m_frames->Take(m_taken))
        return;
    if (isVisible())
        update();
    else
        KeepTakenFrame();
}

QImage* PreviewWindow::BackingImage(QSize covering) const
{
    QBackingStore* store = backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const bool words = image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied;
    if (!words || image->devicePixelRatio() != 1.0 || image->width() < covering.width()
        || image->height() < covering.height())
        return nullptr;
    return image;
}

void PreviewWindow::KeepTakenFrame()
{
    if (!m_taken.bytes || width() <= 0 || height() <= 0)
        return;
    if (m_picture.size() != size())
        m_picture = QImage(size(), QImage::Format_RGB32);
    m_scaler.Scale(m_taken.layout, m_taken.bytes, reinterpret_cast<uint32_t*>(m_picture.bits()), width(), height(),
        static_cast<size_t>(m_picture.bytesPerLine()));
    m_taken = {};
    m_pictureInStore = {};
}

void PreviewWindow::KeepPictureFromStore()
{
    if (m_pictureInStore.isEmpty())
        return;
    // On a resize the widget has its new size already, the backing store its old one.
    if (const QImage* image = BackingImage(m_pictureInStore))
        m_picture = image->copy(QRect(QPoint(0, 0), m_pictureInStore)).convertToFormat(QImage::Format_RGB32);
    m_pictureInStore = {};
}

void PreviewWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QImage* store = BackingImage(size());
    const bool intoStore = store && painter.paintEngine() && painter.paintEngine()->paintDevice() == store;
    if (m_taken.bytes && intoStore && store->isDetached()) {
        // Straight into the backing store: one pass from the frame to what the desktop shows.
        painter.end();
        m_scaler.Scale(m_taken.layout, m_taken.bytes, reinterpret_cast<uint32_t*>(store->bits()), width(), height(),
            static_cast<size_t>(store->bytesPerLine()));
        m_taken = {};
        m_picture = QImage();
        m_pictureInStore = size();
        return;
    }
    KeepTakenFrame();
    if (!m_picture.isNull()) {
        if (m_picture.size() == size()) {
            painter.drawImage(0, 0, m_picture);
        } else {
            // Resized with no newer frame (the camera may have stalled): the picture shown is
            // stretched until one comes, filtered as frames are.
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(rect(), m_picture);
        }
        return;
    }
    if (!m_pictureInStore.isEmpty()) {
        if (intoStore)
            return; // it is there already
        // Painted elsewhere (a grab): the picture is taken from the backing store.
        if (store) {
            painter.drawImage(QPoint(0, 0), *store, QRect(QPoint(0, 0), m_pictureInStore));
            return;
        }
    }
    painter.fillRect(rect(), Qt::black);
}

void PreviewWindow::resizeEvent(QResizeEvent* event)
{
    KeepPictureFromStore();
    QWidget::resizeEvent(event);
}

void PreviewWindow::hideEvent(QHideEvent* event)
{
    KeepPictureFromStore();
    QWidget::hideEvent(event);
}

void PreviewWindow::closeEvent(QCloseEvent* event)
{
    if (m_closeBox)
        event->accept();
    else
        event->ignore();
}

} // namespace vmr
