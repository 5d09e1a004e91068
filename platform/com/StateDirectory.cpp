#include "platform/com/StateDirectory.h"

#include <cstdlib>

namespace platform {

std::filesystem::path StateDirectory()
{
    if (const char* chosen = std::getenv(kStateDirectoryVariable); chosen && *chosen)
        return chosen;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
        return std::filesystem::path(state) / "tarnwick";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "state" / "tarnwick";
}

} // namespace platform
