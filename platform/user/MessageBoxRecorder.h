#pragma once
// For tests: while alive, records every message box of the process (text, caption, type) and
// answers each one at once on the calling thread, so no box is shown or waited for.
#include "platform/com/ComTypes.h"

#include <mutex>
#include <string>
#include <vector>

namespace platform {

class MessageBoxRecorder {
public:
    struct Box {
        std::wstring text;
        std::wstring caption;
        UINT type;
    };

    // Only one recorder at a time.
    explicit MessageBoxRecorder(int answer = 1);
    ~MessageBoxRecorder();

    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    // [any thread] The boxes seen so far, oldest first.
    std::vector<Box> Boxes() const;
    // [any thread] The answer given from now on.
    void SetAnswer(int answer);

private:
    mutable std::mutex m_mutex;
    std::vector<Box> m_boxes;
    int m_answer;
};

} // namespace platform
