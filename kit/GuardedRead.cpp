/*
 * Turns a SIGBUS within a guarded range into a false return: GuardedRead keeps the range and a
 * jump point in a per-thread Guard, the handler installed once per process matches the fault
 * address against it and jumps back, and any other SIGBUS goes to the handler found at install.
 */
#include "kit/GuardedRead.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <mutex>

namespace kit {

namespace {

struct Guard {
    uintptr_t begin;
    uintptr_t end;
    sigjmp_buf jump;
};

thread_local Guard* t_guard = nullptr;
struct sigaction g_previous {};

void OnBusError(int signal, siginfo_t* info, void* context)
{
    Guard* guard = t_guard;
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    // Half-open range: with begin 0x1000 and 64 bytes, a fault at 0x103F is ours and one at 0x1040
    // is passed on.
    if (guard && address >= guard->begin && address < guard->end) {
        t_guard = nullptr;
        siglongjmp(guard->jump, 1);
    }
    // Not ours: the handler before, or the default (the faulting access runs again and ends the
    // process as it would have without us).
    if (g_previous.sa_flags & SA_SIGINFO) {
        g_previous.sa_sigaction(signal, info, context);
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
    } else {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigaction(SIGBUS, &fallback, nullptr);
    }
}

void InstallHandler()
{
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &g_previous);
}

} // namespace

bool GuardedRead(const void* begin, size_t bytes, const std::function<void()>& read)
{
    static std::once_flag installed;
    std::call_once(installed, InstallHandler);
    Guard guard;
    guard.begin = reinterpret_cast<uintptr_t>(begin);
    guard.end = guard.begin + bytes;
    // Saving the signal mask lets siglongjmp unblock SIGBUS again, which stays blocked while the
    // handler runs.
    if (sigsetjmp(guard.jump, 1) != 0)
        return false;
    t_guard = &guard;
    // The fences keep the compiler from moving the t_guard stores across read.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    read();
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_guard = nullptr;
    return true;
}

} // namespace kit
