#pragma once
// The bridge between MessageBoxW, called on any thread, and the user interface that shows the
// box on its UI thread. The UI layer registers a presenter; the media pipeline releases
// waiting boxes when a graph stops, so a streaming thread waiting on a box never holds up the
// stop.
#include "platform/com/ComTypes.h"
#include "platform/user/PendingMessageBox.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;

    // [any thread] Shows the box modally on the UI thread and answers it with the button the
    // user pressed. Called on the UI thread, it answers before it returns; called on another
    // thread, it may return at once (the caller then waits for the answer). A box already
    // answered when its turn comes is not shown.
    virtual void Present(const std::shared_ptr<PendingMessageBox>& box) = 0;
    // [any thread] The box was answered by a release: close it if it is shown.
    virtual void Dismiss(const std::shared_ptr<PendingMessageBox>& box) = 0;
};

// [any thread] Registers the presenter, or none with null. Removing a presenter releases the
// boxes waiting on it.
void SetMessageBoxPresenter(std::shared_ptr<MessageBoxPresenter> presenter);

// [any thread] Answers every waiting box IDOK at once and has the presenter close it.
void ReleaseWaitingMessageBoxes();

// [any thread] While one lives, every waiting box is answered IDOK and a box raised meanwhile
// is answered IDOK at once, written to standard error instead of shown. A graph holds one
// while it stops its streams: a streaming thread must never wait on a box that the stopping
// thread, often the UI thread itself, would have to show.
class MessageBoxReleaseScope {
public:
    MessageBoxReleaseScope();
    ~MessageBoxReleaseScope();
    MessageBoxReleaseScope(const MessageBoxReleaseScope&) = delete;
    MessageBoxReleaseScope& operator=(const MessageBoxReleaseScope&) = delete;
};

// [any thread] A hook that sees every box before any presenter and answers it on the calling
// thread; null removes it. For tests: see MessageBoxRecorder.
using MessageBoxHook
    = std::function<int(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)>;
void SetMessageBoxHook(MessageBoxHook hook);

} // namespace platform
