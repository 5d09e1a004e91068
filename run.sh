#!/usr/bin/env bash
# Installs the packages it needs, builds, installs the servers and the user's folders, and
# starts the control application.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)"
scripts/install-user.sh build

if [ -x build/app/TarnwickWebcam ]; then
  exec build/app/TarnwickWebcam
fi
echo "The keying filter and the platform services are installed; the control application is"
echo "not part of this build yet."
