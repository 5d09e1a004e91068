#pragma once
// A machine whose shared memory is too small for a camera's frames, for one process tree.

namespace testsupport {

// Moves this process into a mount namespace of its own with a 4 MiB tmpfs on /dev/shm and on
// runtime (owner-only, as a runtime folder is); false when the kernel refuses. Makes system
// calls only, so a forked child may call it before exec. Needs root.
bool MountSmallSharedMemory(const char* runtime);

} // namespace testsupport
