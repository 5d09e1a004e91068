/*
 * Installs, for the recorder's lifetime, a hook that appends each box to m_boxes under the mutex
 * and returns the current answer; the destructor removes it.
 */
#include "platform/user/MessageBoxRecorder.h"

#include "platform/user/MessageBoxPresenter.h"

namespace platform {

MessageBoxRecorder::MessageBoxRecorder(int answer)
    : m_answer(answer)
{
    // The hook captures this, so it must be gone before the members die, which the destructor's
    // reset ensures.
    SetMessageBoxHook([this](HWND, const std::wstring& text, const std::wstring& caption, UINT type) {
        std::lock_guard lock(m_mutex);
        m_boxes.push_back({text, caption, type});
        return m_answer;
    });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    SetMessageBoxHook(nullptr);
}

std::vector<MessageBoxRecorder::Box> MessageBoxRecorder::Boxes() const
{
    std::lock_guard lock(m_mutex);
    return m_boxes;
}

void MessageBoxRecorder::SetAnswer(int answer)
{
    std::lock_guard lock(m_mutex);
    m_answer = answer;
}

} // namespace platform
