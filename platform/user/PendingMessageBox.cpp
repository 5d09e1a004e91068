/*
 * Holds one box's fixed request and its answer, where 0 means unanswered; the first Answer stores
 * the button and wakes every thread blocked in WaitForAnswer.
 */
#include "platform/user/PendingMessageBox.h"

namespace platform {

PendingMessageBox::PendingMessageBox(HWND owner, std::wstring text, std::wstring caption, UINT type)
    : m_owner(owner)
    , m_text(std::move(text))
    , m_caption(std::move(caption))
    , m_type(type)
{
}

bool PendingMessageBox::Answer(int button)
{
    {
        std::lock_guard lock(m_mutex);
        // A second answer loses and changes nothing.
        if (m_button != 0)
            return false;
        m_button = button;
    }
    m_answered.notify_all();
    return true;
}

bool PendingMessageBox::IsAnswered() const
{
    std::lock_guard lock(m_mutex);
    return m_button != 0;
}

int PendingMessageBox::WaitForAnswer() const
{
    std::unique_lock lock(m_mutex);
    // The predicate also covers an answer given before the wait began.
    m_answered.wait(lock, [this] { return m_button != 0; });
    return m_button;
}

} // namespace platform
