/*
 * Exercises the kernel object layer through its Win32-style calls: events that reset themselves or
 * stay set, threads and their exit codes, and handles that are closed, invented or of the wrong
 * kind. Each test makes its objects with CreateEventW or CreateThread and closes the handles it
 * makes. Events the test controls order the blocking steps, so a thread can be seen still running
 * before it is let go. ReferenceEvent lookups show that a counted reference keeps an event alive
 * after its handle is closed.
 */
#include "platform/kernel/Kernel.h"
#include "platform/kernel/KernelEvent.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(Kernel, AutoResetEventLetsOneWaitThroughAndManualResetStaysSet)
{
    // Auto-reset and created set: the first zero-timeout wait takes the signal, so the second must
    // time out.
    HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(automatic && manual);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);

    // The manual event starts unset, so even a 10 ms wait times out.
    EXPECT_EQ(WaitForSingleObject(manual, 10), WAIT_TIMEOUT);
    ASSERT_TRUE(SetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    // A satisfied wait does not clear a manual-reset event, so an infinite wait returns at once
    // here.
    EXPECT_EQ(WaitForSingleObject(manual, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(ResetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

    EXPECT_TRUE(CloseHandle(automatic));
    EXPECT_TRUE(CloseHandle(manual));
}

DWORD WaitThenAnswer(LPVOID parameter)
{
    WaitForSingleObject(static_cast<HANDLE>(parameter), INFINITE);
    return 42;
}

TEST(Kernel, ThreadRunsItsRoutineAndEndsWithItsResult)
{
    // Auto-reset and unset: the thread blocks in WaitThenAnswer until SetEvent, which keeps it
    // alive for the STILL_ACTIVE and timeout checks.
    HANDLE go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, WaitThenAnswer, go, 0, &id);
    ASSERT_TRUE(thread);
    EXPECT_NE(id, 0u);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 10), WAIT_TIMEOUT);

    SetEvent(go);
    // Only after the event is set can the thread return 42 and signal its handle.
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    CloseHandle(thread);
    CloseHandle(go);
}

TEST(Kernel, ThreadOutlivesItsClosedHandle)
{
    // Static, because a lambda with no captures is needed to convert to the thread routine
    // pointer, and only such storage is visible to it.
    static std::atomic<bool> ran {false};
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto routine = [](LPVOID parameter) -> DWORD {
        WaitForSingleObject(static_cast<HANDLE>(parameter), INFINITE);
        ran = true;
        return 0;
    };
    HANDLE thread = CreateThread(nullptr, 0, routine, go, 0, nullptr);
    ASSERT_TRUE(CloseHandle(thread));
    // The thread's own wait holds the event although the test closes nothing else yet.
    SetEvent(go);
    // The thread handle is already closed, so the test cannot wait on it and polls the flag
    // instead; go is closed only after the routine has finished with it.
    while (!ran)
        Sleep(1);
    CloseHandle(go);
}

TEST(Kernel, HandlesThatNameNothingFailInsteadOfBeingFollowed)
{
    HANDLE closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(closed));
    HANDLE fresh = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_NE(fresh, closed) << "a closed handle's number is never given again";
    HANDLE thread = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, 0, nullptr);

    // Each of these names no object: no handle, one already closed, and two values never handed
    // out.
    const HANDLE invalid[] = {nullptr, closed, reinterpret_cast<HANDLE>(uintptr_t {0x7fff0000}),
        reinterpret_cast<HANDLE>(uintptr_t {3})};
    for (HANDLE handle : invalid) {
        SCOPED_TRACE(reinterpret_cast<uintptr_t>(handle));
        SetLastError(0);
        EXPECT_FALSE(SetEvent(handle));
        // Only SetEvent's error code is checked; the calls after it need only fail.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(ResetEvent(handle));
        EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
        DWORD code;
        EXPECT_FALSE(GetExitCodeThread(handle, &code));
        EXPECT_FALSE(CloseHandle(handle));
        EXPECT_EQ(platform::ReferenceEvent(handle), nullptr);
    }
    // The wrong kind of object is no better than none.
    EXPECT_FALSE(SetEvent(thread));
    EXPECT_EQ(platform::ReferenceEvent(thread), nullptr);
    DWORD code;
    EXPECT_FALSE(GetExitCodeThread(fresh, &code));

    // Named events are refused with ERROR_NOT_SUPPORTED rather than made unnamed.
    EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, L"named"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    // Waiting for the thread to end before closing its handle.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(fresh);
}

TEST(Kernel, CountedReferenceOutlivesTheHandleAndIsFoundFromAnInteger)
{
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The handle goes through a 64-bit integer and back through HandleFromInteger, and must still
    // find the same event.
    const auto value = static_cast<LONGLONG>(reinterpret_cast<intptr_t>(event));
    std::shared_ptr<platform::KernelEvent> held = platform::ReferenceEvent(platform::HandleFromInteger(value));
    ASSERT_TRUE(held);
    ASSERT_TRUE(CloseHandle(event));
    // The handle no longer resolves, yet held still works below.
    EXPECT_EQ(platform::ReferenceEvent(event), nullptr);
    held->Set(); // the object lives while referenced, though its handle is gone
    EXPECT_TRUE(held->Wait(0));
}

TEST(Kernel, SetFromAnotherThreadWakesAnInfiniteWait)
{
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::thread setter([event] {
        // The short sleep makes it likely that the main thread is already in its infinite wait
        // when the event is set.
        Sleep(5);
        SetEvent(event);
    });
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    // Joined before CloseHandle so the setter never calls SetEvent on a closed handle.
    setter.join();
    CloseHandle(event);
}

} // namespace
