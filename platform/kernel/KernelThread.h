#pragma once
// A thread object: the thread runs its start routine on its own (detached) and sets the
// object, with the routine's result as exit code, when it returns. The running thread holds
// a reference to the object, so closing the handle early is safe. [any thread]
#include "platform/kernel/HandleTable.h"
#include "platform/kernel/Kernel.h"

#include <condition_variable>
#include <mutex>

namespace platform {

class KernelThread final : public KernelObject {
public:
    // Starts start(parameter) on a new thread; false when no thread (or no memory for one) could
    // be made, and then start never runs.
    static bool Start(const std::shared_ptr<KernelThread>& object, LPTHREAD_START_ROUTINE start, LPVOID parameter);

    bool Wait(DWORD milliseconds) override;
    // STILL_ACTIVE while running.
    DWORD ExitCode();
    DWORD Id() const { return m_id; }

    KernelThread();

private:
    void Finish(DWORD exitCode);

    const DWORD m_id;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_finished = false;
    DWORD m_exitCode = STILL_ACTIVE;
};

} // namespace platform
