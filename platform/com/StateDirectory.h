#pragma once
// The platform's state directory: registry, profile, shared-memory names. Chosen by the
// environment variable TARNWICK_STATE_DIR; else $XDG_STATE_HOME/tarnwick, else
// $HOME/.local/state/tarnwick.
#include <filesystem>

namespace platform {

inline constexpr const char* kStateDirectoryVariable = "TARNWICK_STATE_DIR";

std::filesystem::path StateDirectory();

} // namespace platform
