#pragma once
// Waiting on a 32-bit word that may be shared between processes (a futex): a waiter sleeps
// while the word holds the value it saw; whoever changes the word wakes the waiters.
#include <atomic>
#include <chrono>
#include <cstdint>

namespace kit {

// Sleeps while word holds seen, until woken or deadline; false once deadline has passed.
// Wakes that change nothing return too: the caller looks again. [any thread]
bool FutexWait(std::atomic<uint32_t>& word, uint32_t seen, std::chrono::steady_clock::time_point deadline);

// Wakes every waiter on word, in any process that maps it. [any thread]
void FutexWakeAll(std::atomic<uint32_t>& word);

} // namespace kit
