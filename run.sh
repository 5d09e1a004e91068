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

if [ -x build/app/TarnwickWebcam ]; then
  exec build/app/TarnwickWebcam
fi
echo "The keying filter and the platform services are installed; the control application is"
echo "not part of this build yet."
