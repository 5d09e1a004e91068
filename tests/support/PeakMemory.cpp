/*
 * Reads the VmPeak line of /proc/self/status, which is given in kB, and returns it in bytes. The
 * result is 0 when the line is absent.
 */
#include "tests/support/PeakMemory.h"

#include <fstream>
#include <string>

namespace testsupport {

int64_t PeakAddressSpaceBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmPeak:", 0) == 0)
            return std::stoll(line.substr(7)) * 1024;
    }
    return 0;
}

} // namespace testsupport
