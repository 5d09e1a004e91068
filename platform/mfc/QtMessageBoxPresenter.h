#pragma once
// Message boxes on Qt: the presenter platform/user's MessageBoxW hands its boxes to. A box
// asked for on the user-interface thread is shown modally at once; one asked for on another
// thread (a streaming thread) is queued to the user-interface thread while the caller waits,
// and a release (a stopping graph) closes it there.
#include "platform/user/MessageBoxPresenter.h"

#include <map>
#include <memory>
#include <mutex>

class QMessageBox;

namespace mfc {

class QtMessageBoxPresenter : public platform::MessageBoxPresenter,
                              public std::enable_shared_from_this<QtMessageBoxPresenter> {
public:
    // [UI thread] Creates the presenter and registers it; Unregister before the Qt
    // application ends.
    static std::shared_ptr<QtMessageBoxPresenter> Register();
    // [UI thread] Removes the registered presenter, releasing the boxes waiting on it.
    static void Unregister();

    void Present(const std::shared_ptr<platform::PendingMessageBox>& box) override;
    void Dismiss(const std::shared_ptr<platform::PendingMessageBox>& box) override;

private:
    // [UI thread]
    void Show(const std::shared_ptr<platform::PendingMessageBox>& box);

    std::mutex m_mutex;
    // The boxes on screen, by their request.
    std::map<const platform::PendingMessageBox*, QMessageBox*> m_shown;
};

} // namespace mfc
