#pragma once
// The preview renderer's window: a top-level Qt window showing the latest frame scaled into
// it. It is shown while it is wanted visible and its renderer has run; without a system menu
// in its style it has no close box and refuses to be closed. While shown it looks for a new
// frame at every tick of a timer of its own, so the streaming thread never posts to the
// user-interface thread and nothing queues while that thread is busy. [user-interface thread]
#include "platform/com/ComTypes.h"
#include "platform/vmr/LatestFrame.h"

#include <QBasicTimer>
#include <QWidget>

#include <memory>

namespace vmr {

class PreviewWindow final : public QWidget {
public:
    // frames is shared with the renderer, which fills it.
    explicit PreviewWindow(std::shared_ptr<LatestFrame> frames);

    void SetStyle(LONG style);
    void SetWanted(bool visible);
    // The renderer has run: from now on the window shows whenever it is wanted.
    void SetRunning();
protected:
    // Takes the waiting frame, if any, and repaints.
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Frames come scaled to the window's new size from the next one on.
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateShown();

    const std::shared_ptr<LatestFrame> m_frames;
    QBasicTimer m_tick;
    VideoFrame m_frame;
    bool m_wanted = false;
    bool m_running = false;
    bool m_closeBox = true;
};

} // namespace vmr
