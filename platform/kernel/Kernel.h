#pragma once
// Kernel services the way a Windows program calls them: event objects, threads, waits,
// Sleep. A HANDLE is a number that names an entry of the process's handle table
// (HandleTable.h), never an address: a handle that is unknown or already closed fails with
// ERROR_INVALID_HANDLE (GetLastError) instead of reaching freed memory. An object that cannot
// be made for want of memory gives NULL with ERROR_NOT_ENOUGH_MEMORY; nothing throws.
// [any thread]
#include "platform/com/ComTypes.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 0x102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
// GetExitCodeThread's answer for a thread that has not ended.
inline constexpr DWORD STILL_ACTIVE = 259;
inline constexpr LONG ERROR_NOT_SUPPORTED = 50;

// An unnamed event; attributes are not used. A name is not supported (NULL returned,
// ERROR_NOT_SUPPORTED). A manual-reset event stays set until ResetEvent; an auto-reset event
// lets exactly one wait through and clears itself.
HANDLE CreateEventW(void* attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Runs start(parameter) on a new thread at once; attributes, stack size and flags are not
// used. threadId (may be NULL) receives a number unique in the process. The thread runs on
// after CloseHandle; its handle is set once it has returned.
HANDLE CreateThread(void* attributes, size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
    DWORD flags, DWORD* threadId);
// STILL_ACTIVE until the thread has returned, then what start returned.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);

// WAIT_OBJECT_0 once the object is set (an event) or has ended (a thread), WAIT_TIMEOUT after
// milliseconds (INFINITE: never), WAIT_FAILED for a handle that names nothing.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
// Removes the handle from the table; the object lives on while others hold it.
BOOL CloseHandle(HANDLE object);
void Sleep(DWORD milliseconds);

// The calling thread's last error, set by the calls above when they fail.
DWORD GetLastError();
void SetLastError(DWORD error);
