/*
 * Windows-style kernel calls built on the handle table. Each create call makes a KernelEvent or
 * KernelThread, inserts it into HandleTable and returns the handle. The other calls look the
 * handle up, cast it to the kind they need and act on it. A failure stores its error in a
 * per-thread slot that GetLastError reads, and success leaves that slot untouched.
 */
#include "platform/kernel/Kernel.h"

#include "platform/kernel/KernelEvent.h"
#include "platform/kernel/KernelThread.h"

#include <chrono>
#include <new>
#include <thread>

using platform::HandleTable;
using platform::KernelEvent;
using platform::KernelThread;

namespace {

// One slot per thread, so a failure on one thread never changes what GetLastError returns on
// another; it starts at 0.
thread_local DWORD t_lastError = 0;

template <typename T> std::shared_ptr<T> Find(HANDLE handle)
{
    // A handle whose object is not a T is treated like an unknown one: an event handle given to
    // GetExitCodeThread fails with ERROR_INVALID_HANDLE.
    auto object = std::dynamic_pointer_cast<T>(HandleTable::Lookup(handle));
    if (!object)
        t_lastError = ERROR_INVALID_HANDLE;
    return object;
}

} // namespace

HANDLE CreateEventW(void*, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    // Checked before anything is allocated, so a named request creates no table entry.
    if (name) {
        t_lastError = ERROR_NOT_SUPPORTED;
        return nullptr;
    }
    try {
        return HandleTable::Insert(
            std::make_shared<KernelEvent>(manualReset != FALSE, initialState != FALSE));
    } catch (const std::bad_alloc&) {
        // Reached when either the event or its table slot cannot be allocated.
        t_lastError = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
}

BOOL SetEvent(HANDLE event)
{
    const auto object = Find<KernelEvent>(event);
    if (!object)
        return FALSE;
    object->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE event)
{
    const auto object = Find<KernelEvent>(event);
    if (!object)
        return FALSE;
    object->Reset();
    return TRUE;
}

HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD, DWORD* threadId)
{
    if (!start) {
        t_lastError = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    // The handle is made before the thread, so a thread that runs always has one.
    std::shared_ptr<KernelThread> object;
    HANDLE handle = nullptr;
    try {
        object = std::make_shared<KernelThread>();
        handle = HandleTable::Insert(object);
    } catch (const std::bad_alloc&) {
        t_lastError = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    // If no thread can be started, the entry is removed again so the caller never holds a handle
    // for a thread that will not run; the object then goes with the last local reference.
    if (!KernelThread::Start(object, start, parameter)) {
        HandleTable::Remove(handle);
        t_lastError = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    // The id is fixed when the object is constructed, so it can be read even if the thread has
    // already returned.
    if (threadId)
        *threadId = object->Id();
    return handle;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode)
{
    const auto object = Find<KernelThread>(thread);
    if (!object || !exitCode) {
        // A bad handle already got ERROR_INVALID_HANDLE from Find; only a null exitCode on a good
        // handle gets ERROR_INVALID_PARAMETER.
        if (object)
            t_lastError = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    *exitCode = object->ExitCode();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds)
{
    // Any kind of object can be waited for, because each kind overrides Wait.
    const auto found = Find<platform::KernelObject>(object);
    if (!found)
        return WAIT_FAILED;
    return found->Wait(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL CloseHandle(HANDLE object)
{
    // Only the table's reference is dropped; a running thread keeps its own.
    if (HandleTable::Remove(object))
        return TRUE;
    t_lastError = ERROR_INVALID_HANDLE;
    return FALSE;
}

void Sleep(DWORD milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
}
