#pragma once
// Message boxes on Qt: the presenter platform/user's MessageBoxW hands its boxes to. A box
// asked for on the user-interface thread is shown modally at once; one asked for on another
// thread (a streaming thread) is queued to the user-interface thread while the caller waits,
// and a release (a stopping graph) closes it there. Requests cross threads through a queue
// under a mutex, the event loop only being woken.
#include "platform/user/MessageBoxPresenter.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QMessageBox;

namespace mfc {

// [framework] Lives on the user-interface thread; Wake runs there.
class MessageBoxWakeup : public QObject {
    Q_OBJECT
public:
    explicit MessageBoxWakeup(std::function<void()> onWake) : m_onWake(std::move(onWake)) { }
public slots:
    void Wake() { m_onWake(); }

private:
    std::function<void()> m_onWake;
};

class QtMessageBoxPresenter : public platform::MessageBoxPresenter,
                              public std::enable_shared_from_this<QtMessageBoxPresenter> {
public:
    // [UI thread] Creates the presenter and registers it; Unregister before the Qt
    // application ends.
    static void Register();
    // [UI thread] Removes the registered presenter, releasing the boxes waiting on it.
    static void Unregister();

    ~QtMessageBoxPresenter() override;

    // [any thread]
    void Present(const std::shared_ptr<platform::PendingMessageBox>& box) override;
    void Dismiss(const std::shared_ptr<platform::PendingMessageBox>& box) override;

private:
    using Box = std::shared_ptr<platform::PendingMessageBox>;
    // [UI thread] Shows the queued boxes and closes the dismissed ones.
    void Drain();
    void Show(const Box& box);
    void Close(const Box& box);

    MessageBoxWakeup* m_wakeup = nullptr;
    std::mutex m_mutex;
    std::vector<Box> m_toShow;    // guarded by m_mutex
    std::vector<Box> m_toDismiss; // guarded by m_mutex
    // The boxes on the screen. UI thread only.
    std::map<const platform::PendingMessageBox*, QMessageBox*> m_shown;
};

} // namespace mfc
