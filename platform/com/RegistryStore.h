#pragma once
// The registry file under the platform state directory. Readers take no lock: a writer never
// changes the file in place, it writes a new one, syncs it and renames it over the old one, so
// a reader always sees a whole tree. Writers (threads and processes alike) take an exclusive
// flock on a lock file beside it, so no change is lost. Results are Win32 error codes.
#include "platform/com/RegistryTree.h"

#include <functional>
#include <memory>

namespace platform {

class RegistryStore {
public:
    // The current tree, shared and never changed; ERROR_BADDB when the file is damaged.
    // Any thread.
    static LONG Read(std::shared_ptr<const RegistryTree>& tree);

    // Applies change to the current tree under the writers' lock. The file is replaced when
    // change gives ERROR_SUCCESS and sets changed; a damaged file is left as it is and gives
    // ERROR_BADDB. Any thread.
    static LONG Update(const std::function<LONG(RegistryTree& tree, bool& changed)>& change);
};

} // namespace platform
