/*
 * Starts the probe program with its standard output on a pipe, hands back what it prints one line
 * at a time, and then drains the rest and reaps the child. StartProbe must come first. ReadLine
 * may be called any number of times. FinishProbe closes the pipe and waits for the child, so it
 * comes last.
 */
#include "tests/kit/KitProcesses.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kittest {

Probe StartProbe(const std::vector<std::string>& arguments)
{
    Probe probe;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return probe;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> all {TW_KIT_PROBE};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawn(&probe.pid, TW_KIT_PROBE, &actions, nullptr, argv.data(), environ) != 0)
        probe.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's copy of the write end lets reads here see end of file once the child is
    // gone.
    close(pipeFds[1]);
    probe.output = pipeFds[0];
    return probe;
}

bool ReadLine(Probe& probe, std::string& line)
{
    line.clear();
    char c;
    // One byte per read, so nothing after the newline is taken from the pipe; later ReadLine or
    // FinishProbe calls still get it.
    while (read(probe.output, &c, 1) == 1) {
        if (c == '\n')
            return true;
        line += c;
    }
    return false;
}

int FinishProbe(Probe& probe, std::string& printed)
{
    char buffer[256];
    ssize_t n;
    // Draining comes before waitpid, so a child blocked on a full pipe can still finish.
    while ((n = read(probe.output, buffer, sizeof buffer)) > 0)
        printed.append(buffer, static_cast<size_t>(n));
    close(probe.output);
    int status = 0;
    waitpid(probe.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace kittest
