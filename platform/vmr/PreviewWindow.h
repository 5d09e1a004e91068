#pragma once
// The preview renderer's window: a top-level Qt window showing the latest frame scaled into
// it. It is shown while it is wanted visible and its renderer has run; without a system menu
// in its style it has no close box and refuses to be closed. The renderer tells it of a waiting
// frame only when none was waiting before, so at most one notification is on its way while
// the user-interface thread is busy, and the streaming thread never waits for that thread.
// [user-interface thread unless said otherwise]
#include "platform/com/ComTypes.h"
#include "platform/vmr/LatestFrame.h"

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
    // Frames come scaled to the window's new size from the next one on.
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateShown();

    const std::shared_ptr<LatestFrame> m_frames;
    VideoFrame m_frame;
    bool m_wanted = false;
    bool m_running = false;
    bool m_closeBox = true;
};

} // namespace vmr
