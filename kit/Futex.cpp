#include "kit/Futex.h"

#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kit {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);

bool FutexWait(std::atomic<uint32_t>& word, uint32_t seen, std::chrono::steady_clock::time_point deadline)
{
    // steady_clock is CLOCK_MONOTONIC, the clock FUTEX_WAIT_BITSET's absolute deadline is on.
    const auto since = deadline.time_since_epoch();
    if (since <= std::chrono::steady_clock::now().time_since_epoch())
        return false;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    const timespec at {static_cast<time_t>(seconds.count()),
        static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count())};
    // Not FUTEX_PRIVATE_FLAG: the word may be in memory other processes map.
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_BITSET, seen, &at, nullptr,
        FUTEX_BITSET_MATCH_ANY);
    return std::chrono::steady_clock::now() < deadline;
}

void FutexWakeAll(std::atomic<uint32_t>& word)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

} // namespace kit
