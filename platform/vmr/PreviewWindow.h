#pragma once
// The preview renderer's window: a top-level Qt window showing the latest frame scaled into
// it. It is shown while it is wanted visible and its renderer has run; without a system menu
// in its style it has no close box and refuses to be closed. The renderer tells it of a waiting
// frame only when none was waiting before, so at most one notification is on its way while
// the user-interface thread is busy, and the streaming thread never waits for that thread.
// A frame is scaled once, in the paint, straight into the window's backing store when that is
// an image of 32-bit pixels at one device pixel per pixel (as on the usual raster desktops);
// the picture then lives there alone, and is copied out only when the backing store may lose
// it (a resize, hiding) or a grab asks for it. Elsewhere the window keeps the picture itself.
// [user-interface thread unless said otherwise]
#include "platform/com/ComTypes.h"
#include "platform/vmr/FrameScaler.h"
#include "platform/vmr/LatestFrame.h"

#include <QImage>
#include <QWidget>

#include <memory>

namespace vmr {

class PreviewWindow final : public QWidget {
    Q_OBJECT
public:
    // frames is shared with the renderer, which fills it.
    explicit PreviewWindow(std::shared_ptr<LatestFrame> frames);

    void SetStyle(LONG style);
    void SetWanted(bool visible);
    // The renderer has run: from now on the window shows whenever it is wanted.
    void SetRunning();
    // A frame waits in the shared slot: the window takes it and repaints once its thread gets
    // to it. The call is queued inside Qt, so all the hand-over's data crosses under the slot's
    // lock. [any thread, while the window exists]
    void PostFrameWaiting();

private slots:
    // Takes the waiting frame, on the notice PostFrameWaiting sent.
    void TakeWaitingFrame();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Frames are scaled to the window's new size from the next one on; the picture shown is kept
    // out of the backing store first.
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateShown();
    // The backing store's image, when it has 32-bit pixels, one per device pixel, and covers
    // covering; null otherwise.
    QImage* BackingImage(QSize covering) const;
    // Scales the frame taken into m_picture, at the window's size, and drops the frame.
    void KeepTakenFrame();
    // Copies the picture out of the backing store into m_picture, if it lives there alone.
    void KeepPictureFromStore();

    const std::shared_ptr<LatestFrame> m_frames;
    FrameScaler m_scaler;
    HeldFrame m_taken; // taken from the slot, not yet shown
    QImage m_picture; // the picture shown, unless it lives in the backing store alone
    QSize m_pictureInStore; // the size of the picture painted into the backing store, if it lives there
    bool m_wanted = false;
    bool m_running = false;
    bool m_closeBox = true;
};

} // namespace vmr
