#include "tests/support/SmallSharedMemory.h"

#include <sched.h>
#include <sys/mount.h>

namespace testsupport {

bool MountSmallSharedMemory(const char* runtime)
{
    // Private propagation keeps the tmpfs mounts from reaching the rest of the machine.
    return unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "size=4m,mode=1777") == 0
        && mount("tmpfs", runtime, "tmpfs", MS_NOSUID | MS_NODEV, "size=4m,mode=0700") == 0;
}

} // namespace testsupport
