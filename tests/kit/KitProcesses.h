#pragma once
// Runs the probe program (VirtualCameraProbe.cpp) as a second process, as other programs
// would read "Virtual Camera".
#include <string>
#include <sys/types.h>
#include <vector>

namespace kittest {

struct Probe {
    pid_t pid = -1;
    int output = -1; // its standard output
};

Probe StartProbe(const std::vector<std::string>& arguments);
// Its exit code (-1 when killed), and what it printed.
int FinishProbe(Probe& probe, std::string& printed);
// Blocks until the probe prints a line (true) or ends (false).
bool ReadLine(Probe& probe, std::string& line);

} // namespace kittest
