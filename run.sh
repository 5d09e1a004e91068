#!/usr/bin/env bash
# Installs the packages it needs, builds, installs the servers and the user's folders, and
# starts the control application.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-packages.sh
# Only the program: a new build folder leaves the tests and benchmarks out of its
# configuration; one ./test.sh made keeps them, but they are not built here.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_TESTS=OFF -DTW_BENCH=OFF >/dev/null
fi
cmake --build build --parallel "$(nproc)" --target tw_program
scripts/install-user.sh build

# A window needs a desktop: an X server's socket or a Wayland compositor's (a remote X
# display is taken as reachable).
display_reachable() {
  [ -n "${QT_QPA_PLATFORM:-}" ] && return 0
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    case "$WAYLAND_DISPLAY" in
      /*) [ -S "$WAYLAND_DISPLAY" ] && return 0 ;;
      *) [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/$WAYLAND_DISPLAY" ] && return 0 ;;
    esac
  fi
  case "${DISPLAY:-}" in
    "") return 1 ;;
    :*) local n=${DISPLAY#:}; [ -S "/tmp/.X11-unix/X${n%%.*}" ] ;;
    *) return 0 ;;
  esac
}
if ! display_reachable; then
  echo "No display is reachable (DISPLAY and WAYLAND_DISPLAY name no running desktop): everything is installed; start the program from a desktop session with $(pwd)/build/app/TarnwickWebcam"
  exit 0
fi
exec build/app/TarnwickWebcam
