#pragma once
// Reading shared memory that another process may cut short: a read past the end of the
// object's file raises SIGBUS. Inside a guarded read on this thread the signal ends the read
// instead (as compositors guard their clients' shared memory); anywhere else it goes on to the
// handler that was there before. [any thread]
#include <cstddef>
#include <functional>

namespace kit {

// Runs read, which reads the memory [begin, begin + bytes); false when that memory was cut
// short under it, read then ended midway. The jump out skips read's remaining frames, so read
// holds nothing that needs freeing while it touches the memory.
bool GuardedRead(const void* begin, size_t bytes, const std::function<void()>& read);

} // namespace kit
