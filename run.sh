#!/usr/bin/env bash
# Installs what is missing, builds, installs the servers and the user's folders, and starts
# the control application.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)"

echo "Built:"
find build -maxdepth 3 -name '*.so' -o -maxdepth 3 -type f -perm -u+x -name 'Tarnwick*' | sort
