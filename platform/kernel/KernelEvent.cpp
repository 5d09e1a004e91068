/*
 * An event is a flag guarded by a mutex. Set raises the flag and wakes waiters. Wait blocks on the
 * condition variable until the flag is raised, and for an auto-reset event a successful Wait
 * lowers it again.
 */
#include "platform/kernel/KernelEvent.h"

#include "platform/kernel/Kernel.h"

#include <chrono>

namespace platform {

void KernelEvent::Set()
{
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    // The notify happens after the lock is released. One waiter is enough for auto-reset, because
    // the first waiter clears the flag.
    if (m_manualReset)
        m_changed.notify_all();
    else
        m_changed.notify_one();
}

void KernelEvent::Reset()
{
    std::lock_guard lock(m_mutex);
    m_set = false;
}

bool KernelEvent::Wait(DWORD milliseconds)
{
    std::unique_lock lock(m_mutex);
    const auto isSet = [this] { return m_set; };
    if (milliseconds == INFINITE)
        m_changed.wait(lock, isSet);
    else if (!m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), isSet))
        return false;
    // The flag is cleared under the lock that checked it, so any other waiter finds it false and
    // keeps waiting.
    if (!m_manualReset)
        m_set = false;
    return true;
}

} // namespace platform
