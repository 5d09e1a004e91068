#pragma once
// Shared memory that another process of the user may cut short: touching a page past the end
// of the object's file raises SIGBUS. Inside a guarded read on this thread the signal ends the
// read; in any other mapping registered here (a frame lent out downstream, the writer's own
// buffers) zeros are mapped over the whole mapping and the access goes on, as compositors guard
// their clients' shared memory; anywhere else the signal goes on to the handler that was there
// before. [any thread]
#include <cstddef>
#include <functional>

namespace kit {

// Runs read, which reads the memory [begin, begin + bytes); false when that memory was cut
// short under it, read then ended midway. The jump out skips read's remaining frames, so read
// holds nothing that needs freeing while it touches the memory.
bool GuardedRead(const void* begin, size_t bytes, const std::function<void()>& read);

// Registers the mapping [begin, begin + bytes) until UnguardMapping with the number returned
// (-1 when every place is taken: the mapping then goes unguarded).
int GuardMapping(void* begin, size_t bytes);
void UnguardMapping(int guard);

} // namespace kit
