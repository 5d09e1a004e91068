/*
 * Routes every MessageBoxW call through one broker. A hook answers it directly; a presenter shows
 * it while the caller blocks for an answer; with neither, the text goes to standard error and IDOK
 * comes back. Boxes given to a presenter are kept in m_waiting so that a presenter change or
 * ReleaseWaiting can answer them with IDOK. m_mutex guards this state and is never held while a
 * hook, presenter or release runs.
 */
#include "platform/user/MessageBoxBroker.h"

#include "platform/com/Text.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace platform {

MessageBoxBroker& MessageBoxBroker::Instance()
{
    static MessageBoxBroker broker;
    return broker;
}

int MessageBoxBroker::Show(HWND owner, std::wstring text, std::wstring caption, UINT type)
{
    std::shared_ptr<MessageBoxPresenter> presenter;
    std::shared_ptr<const MessageBoxHook> hook;
    std::shared_ptr<PendingMessageBox> box;
    {
        std::lock_guard lock(m_mutex);
        hook = m_hook;
        // Inside a release scope no presenter is used, so the box goes to standard error and gets
        // IDOK instead of blocking.
        presenter = m_releaseScopes > 0 ? nullptr : m_presenter;
        if (!hook && presenter) {
            box = std::make_shared<PendingMessageBox>(owner, std::move(text), std::move(caption), type);
            // The box is listed before it is presented, so a release running between the unlock
            // and Present still finds it and answers it.
            m_waiting.push_back(box);
        }
    }
    if (hook)
        return (*hook)(owner, text, caption, type);
    if (!presenter) {
        std::fprintf(stderr, "%s: %s\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
        return IDOK;
    }
    presenter->Present(box);
    const int answer = box->WaitForAnswer();
    std::lock_guard lock(m_mutex);
    std::erase(m_waiting, box);
    return answer;
}

void MessageBoxBroker::SetPresenter(std::shared_ptr<MessageBoxPresenter> presenter)
{
    std::shared_ptr<MessageBoxPresenter> old;
    std::vector<std::shared_ptr<PendingMessageBox>> waiting;
    {
        std::lock_guard lock(m_mutex);
        old = std::exchange(m_presenter, std::move(presenter));
        // Setting the same presenter again releases nothing.
        if (old == m_presenter)
            return;
        waiting = m_waiting;
    }
    // Boxes shown by the old presenter are answered with IDOK and dismissed from it, so their
    // callers do not wait on a presenter that has been replaced.
    if (old)
        Release(old, waiting);
}

void MessageBoxBroker::SetHook(MessageBoxHook hook)
{
    std::lock_guard lock(m_mutex);
    m_hook = hook ? std::make_shared<const MessageBoxHook>(std::move(hook)) : nullptr;
}

void MessageBoxBroker::ReleaseWaiting()
{
    std::shared_ptr<MessageBoxPresenter> presenter;
    std::vector<std::shared_ptr<PendingMessageBox>> waiting;
    {
        std::lock_guard lock(m_mutex);
        presenter = m_presenter;
        waiting = m_waiting;
    }
    Release(presenter, waiting);
}

void MessageBoxBroker::BeginRelease()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_releaseScopes;
    }
    ReleaseWaiting();
}

void MessageBoxBroker::EndRelease()
{
    std::lock_guard lock(m_mutex);
    --m_releaseScopes;
}

void MessageBoxBroker::Release(const std::shared_ptr<MessageBoxPresenter>& presenter,
    const std::vector<std::shared_ptr<PendingMessageBox>>& boxes)
{
    for (const auto& box : boxes) {
        if (box->Answer(IDOK) && presenter)
            presenter->Dismiss(box);
    }
}

void SetMessageBoxPresenter(std::shared_ptr<MessageBoxPresenter> presenter)
{
    MessageBoxBroker::Instance().SetPresenter(std::move(presenter));
}

void ReleaseWaitingMessageBoxes()
{
    MessageBoxBroker::Instance().ReleaseWaiting();
}

MessageBoxReleaseScope::MessageBoxReleaseScope()
{
    MessageBoxBroker::Instance().BeginRelease();
}

MessageBoxReleaseScope::~MessageBoxReleaseScope()
{
    MessageBoxBroker::Instance().EndRelease();
}

void SetMessageBoxHook(MessageBoxHook hook)
{
    MessageBoxBroker::Instance().SetHook(std::move(hook));
}

} // namespace platform

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    return platform::MessageBoxBroker::Instance().Show(
        owner, text != nullptr ? text : L"", caption != nullptr ? caption : L"Error", type);
}
