#pragma once
// The process's handle table: each kernel object is held by counted references, the table's
// entry being one of them. A handle is the entry's number; numbers are never reused, so a
// closed handle stays invalid even after new objects are made. [any thread]
#include "platform/com/ComTypes.h"

#include <memory>

namespace platform {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Blocks until the object is set (or ended) or milliseconds pass (INFINITE: never);
    // true when it was set. [any thread]
    virtual bool Wait(DWORD milliseconds) = 0;
};

class KernelEvent;

class HandleTable {
public:
    // A new handle holding object.
    static HANDLE Insert(std::shared_ptr<KernelObject> object);
    // A counted reference to the object the handle names, or null when it names none.
    static std::shared_ptr<KernelObject> Lookup(HANDLE handle);
    // false when the handle names nothing.
    static bool Remove(HANDLE handle);
};

// The event a handle names, held by a counted reference that outlives the handle, or null
// when the handle is unknown, closed or names no event.
std::shared_ptr<KernelEvent> ReferenceEvent(HANDLE handle);

// A handle that arrived as a 64-bit integer, as a handle to look up.
inline HANDLE HandleFromInteger(LONGLONG value)
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(value));
}

} // namespace platform
