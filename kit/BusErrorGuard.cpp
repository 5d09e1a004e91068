/*
 * Installs one process-wide SIGBUS handler on first use, serving two registries: a per-thread
 * Guard pointer set by GuardedRead, and a table of 256 mapping slots filled by GuardMapping. On a
 * fault, the handler first jumps back into the faulting thread's GuardedRead when the address lies
 * in its range. Otherwise it maps zero pages over a registered mapping that holds the address, so
 * the access is retried and succeeds. Otherwise it passes the signal to the disposition saved at
 * installation.
 */
#include "kit/BusErrorGuard.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>

namespace kit {

namespace {

// Lives on GuardedRead's stack; [begin, end) is the guarded range and jump is where the handler
// returns to.
struct Guard {
    uintptr_t begin;
    uintptr_t end;
    sigjmp_buf jump;
};

// A guarded mapping; begin 0: a free place. Read by the handler, so plain atomics only.
struct Mapping {
    std::atomic<bool> taken {false};
    std::atomic<uintptr_t> begin {0};
    std::atomic<uintptr_t> end {0};
};

constexpr int kMappings = 256;
Mapping g_mappings[kMappings];
// Thread-local because a SIGBUS from a memory access is delivered to the thread that made it, so
// the handler sees that thread's guard.
thread_local Guard* t_guard = nullptr;
struct sigaction g_previous {};

// Maps zeros over the guarded mapping that holds address; false when none does.
bool ZeroFill(uintptr_t address)
{
    for (Mapping& mapping : g_mappings) {
        const uintptr_t begin = mapping.begin.load();
        const uintptr_t end = mapping.end.load();
        if (begin != 0 && address >= begin && address < end)
            return mmap(reinterpret_cast<void*>(begin), end - begin, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0)
                != MAP_FAILED;
    }
    return false;
}

void OnBusError(int signal, siginfo_t* info, void* context)
{
    Guard* guard = t_guard;
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    if (guard && address >= guard->begin && address < guard->end) {
        // Cleared here because the jump skips GuardedRead's own clearing after read.
        t_guard = nullptr;
        // The mask saved by sigsetjmp(…, 1) is restored, so SIGBUS is unblocked again once the
        // jump leaves the handler.
        siglongjmp(guard->jump, 1);
    }
    if (ZeroFill(address))
        return;
    // Not ours: the handler before, or the default (the faulting access runs again and ends the
    // process as it would have without us).
    if (g_previous.sa_flags & SA_SIGINFO) {
        g_previous.sa_sigaction(signal, info, context);
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
    } else {
        struct sigaction fallback {};
        // The handler returns with the default disposition in place; the access faults again and
        // ends the process.
        fallback.sa_handler = SIG_DFL;
        sigaction(SIGBUS, &fallback, nullptr);
    }
}

void InstallHandler()
{
    static std::once_flag installed;
    // call_once keeps concurrent first calls from installing twice, which would save this handler
    // as the previous one.
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_previous);
    });
}

} // namespace

bool GuardedRead(const void* begin, size_t bytes, const std::function<void()>& read)
{
    InstallHandler();
    Guard guard;
    guard.begin = reinterpret_cast<uintptr_t>(begin);
    guard.end = guard.begin + bytes;
    // Returns 0 when first called and nonzero when the handler jumps back.
    if (sigsetjmp(guard.jump, 1) != 0)
        return false;
    t_guard = &guard;
    // The fences keep the compiler from moving the t_guard stores across read's accesses, as the
    // handler runs on this same thread.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    read();
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_guard = nullptr;
    return true;
}

int GuardMapping(void* begin, size_t bytes)
{
    InstallHandler();
    for (int i = 0; i < kMappings; ++i) {
        bool free = false;
        // The compare-exchange claims a slot for one caller only.
        if (g_mappings[i].taken.compare_exchange_strong(free, true)) {
            // end is stored before begin because the handler treats a nonzero begin as live, so
            // the range is complete once it becomes visible.
            g_mappings[i].end.store(reinterpret_cast<uintptr_t>(begin) + bytes);
            g_mappings[i].begin.store(reinterpret_cast<uintptr_t>(begin));
            return i;
        }
    }
    return -1;
}

void UnguardMapping(int guard)
{
    if (guard < 0)
        return;
    // begin is cleared first so the handler stops matching, and the slot is freed last so it is
    // not reused while still matched.
    g_mappings[guard].begin.store(0);
    g_mappings[guard].end.store(0);
    g_mappings[guard].taken.store(false);
}

} // namespace kit
