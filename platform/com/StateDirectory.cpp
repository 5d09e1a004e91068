/*
 * Chooses the state directory path from the environment, falling back to a path under the user's
 * home.
 */
#include "platform/com/StateDirectory.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Uses $HOME when it is set and not empty. Otherwise it uses the password database entry for the
// effective user, but only an absolute home; it falls back to a 16384-byte buffer when sysconf
// reports no size.
std::filesystem::path Home()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry { };
    struct passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir
        || *found->pw_dir != '/')
        return {};
    return found->pw_dir;
}

} // namespace

std::filesystem::path StateDirectory()
{
    if (const char* chosen = std::getenv(kStateDirectoryVariable); chosen && *chosen)
        return chosen;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
        return std::filesystem::path(state) / "tarnwick";
    const auto home = Home();
    // With no home, gives an empty path rather than a relative one.
    return home.empty() ? home : home / ".local" / "state" / "tarnwick";
}

} // namespace platform
