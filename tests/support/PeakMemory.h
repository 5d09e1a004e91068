#pragma once
// The most address space the process has held (VmPeak): memory a call reserved counts even
// when it never touched it, so a test can tell that a call took no large block.
#include <cstdint>

namespace testsupport {

int64_t PeakAddressSpaceBytes();

} // namespace testsupport
