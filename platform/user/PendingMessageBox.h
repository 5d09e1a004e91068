#pragma once
#include "platform/com/ComTypes.h"

#include <condition_variable>
#include <mutex>
#include <string>

namespace platform {

// One box asked for by MessageBoxW, answered once: by the user through the presenter, or by a
// release. Later answers are ignored.
class PendingMessageBox {
public:
    PendingMessageBox(HWND owner, std::wstring text, std::wstring caption, UINT type);

    HWND Owner() const { return m_owner; }
    const std::wstring& Text() const { return m_text; }
    const std::wstring& Caption() const { return m_caption; }
    UINT Type() const { return m_type; }

    // [any thread] Gives the answer; true if it was the first.
    bool Answer(int button);
    // [any thread] True once answered.
    bool IsAnswered() const;
    // [any thread] Waits for the answer and gives it.
    int WaitForAnswer() const;

private:
    const HWND m_owner;
    const std::wstring m_text;
    const std::wstring m_caption;
    const UINT m_type;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_answered;
    int m_button = 0;
};

} // namespace platform
