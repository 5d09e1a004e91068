#pragma once
// The process's one place where message boxes meet the presenter, the test hook and the
// release: it keeps the presenter and the boxes waiting for an answer.
#include "platform/user/MessageBoxPresenter.h"

#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class MessageBoxBroker {
public:
    static MessageBoxBroker& Instance();

    // [any thread] Shows the box through the hook, the presenter or standard error and gives
    // the answer.
    int Show(HWND owner, std::wstring text, std::wstring caption, UINT type);
    // [any thread]
    void SetPresenter(std::shared_ptr<MessageBoxPresenter> presenter);
    void SetHook(MessageBoxHook hook);
    void ReleaseWaiting();
    // A release scope begins or ends.
    void BeginRelease();
    void EndRelease();

private:
    MessageBoxBroker() = default;

    // Answers and closes the boxes waiting on presenter; the lock is not held.
    static void Release(const std::shared_ptr<MessageBoxPresenter>& presenter,
        const std::vector<std::shared_ptr<PendingMessageBox>>& boxes);

    std::mutex m_mutex;
    std::shared_ptr<MessageBoxPresenter> m_presenter;
    std::shared_ptr<const MessageBoxHook> m_hook;
    std::vector<std::shared_ptr<PendingMessageBox>> m_waiting;
    // Release scopes alive: boxes are answered at once while it is above 0.
    int m_releaseScopes = 0;
};

} // namespace platform
