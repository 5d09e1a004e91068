// Kernel objects made while memory runs out: every allocation they make is refused in turn.
#include "platform/kernel/Kernel.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <new>

namespace {

// Allocations this thread may still make before the next is refused; negative: no limit.
thread_local int t_allocationsLeft = -1;

} // namespace

void* operator new(std::size_t size)
{
    if (t_allocationsLeft == 0)
        throw std::bad_alloc();
    if (t_allocationsLeft > 0)
        --t_allocationsLeft;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

std::atomic<int> g_routinesRun {0};

DWORD CountRun(LPVOID)
{
    ++g_routinesRun;
    return 0;
}

TEST(KernelMemory, ObjectsThatFindNoMemoryGiveNullAndNotEnoughMemory)
{
    struct Case {
        const char* what;
        std::function<HANDLE()> make; // a made object is set or ends at once
        int routinesRun;
    };
    const Case cases[] = {
        {"manual-reset event", [] { return CreateEventW(nullptr, TRUE, TRUE, nullptr); }, 0},
        {"auto-reset event", [] { return CreateEventW(nullptr, FALSE, TRUE, nullptr); }, 0},
        {"thread", [] { return CreateThread(nullptr, 0, CountRun, nullptr, 0, nullptr); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_routinesRun = 0;
        int refused = 0;
        for (;; ++refused) {
            SetLastError(0);
            t_allocationsLeft = refused;
            const HANDLE made = c.make();
            t_allocationsLeft = -1;
            if (made) {
                EXPECT_EQ(WaitForSingleObject(made, 10000), WAIT_OBJECT_0);
                EXPECT_TRUE(CloseHandle(made));
                break;
            }
            EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY))
                << "allocation " << refused << " refused";
        }
        EXPECT_GE(refused, 2) << "the object and its handle's entry";
        // A thread whose handle could not be made never ran.
        EXPECT_EQ(g_routinesRun, c.routinesRun);
    }
}

} // namespace
