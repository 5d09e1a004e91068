#pragma once
// The hourglass while a long piece of work runs on the user-interface thread: every window of
// the application shows the busy cursor from construction to destruction. Instances nest.
// User-interface thread only.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
