#pragma once
// The platform's state directory: registry, profile, shared-memory names. Chosen by the
// environment variable TARNWICK_STATE_DIR; else $XDG_STATE_HOME/tarnwick, else
// <home>/.local/state/tarnwick, the home being $HOME or, when that is unset, the user's home
// in the password database. Never a shared folder: with no home at all there is none.
#include <filesystem>

namespace platform {

inline constexpr const char* kStateDirectoryVariable = "TARNWICK_STATE_DIR";

// Empty when no home can be found. Any thread.
std::filesystem::path StateDirectory();

} // namespace platform
