/*
 * Thread objects. Start runs the routine on a detached std::thread that holds its own reference to
 * the object. Finish records the exit code and wakes every Wait. ExitCode reads the code under the
 * same mutex, so it reports STILL_ACTIVE until Finish has run.
 */
#include "platform/kernel/KernelThread.h"

#include <atomic>
#include <chrono>
#include <new>
#include <system_error>
#include <thread>

namespace platform {

namespace {

DWORD NextThreadId()
{
    // Atomic, so threads constructing objects at the same time still get distinct ids (1, 2, 3,
    // …).
    static std::atomic<DWORD> next {1};
    return next.fetch_add(1);
}

} // namespace

KernelThread::KernelThread()
    : m_id(NextThreadId())
{
}

bool KernelThread::Start(const std::shared_ptr<KernelThread>& object, LPTHREAD_START_ROUTINE start, LPVOID parameter)
{
    try {
        // The lambda copies the shared_ptr, so the object outlives CloseHandle until the routine
        // returns and Finish has run.
        std::thread([object, start, parameter] { object->Finish(start(parameter)); }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void KernelThread::Finish(DWORD exitCode)
{
    {
        std::lock_guard lock(m_mutex);
        // Both fields are set under one lock, so a woken Wait and ExitCode see them together.
        m_finished = true;
        m_exitCode = exitCode;
    }
    m_ended.notify_all();
}

bool KernelThread::Wait(DWORD milliseconds)
{
    std::unique_lock lock(m_mutex);
    const auto finished = [this] { return m_finished; };
    if (milliseconds == INFINITE) {
        m_ended.wait(lock, finished);
        return true;
    }
    return m_ended.wait_for(lock, std::chrono::milliseconds(milliseconds), finished);
}

DWORD KernelThread::ExitCode()
{
    std::lock_guard lock(m_mutex);
    return m_exitCode;
}

} // namespace platform
