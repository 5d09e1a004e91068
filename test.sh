#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the optimised build, then
# the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# threaded tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-packages.sh --tests

jobs=$(nproc)
build() { # folder, cmake options...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$jobs"
}

build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_TESTS=ON -DTW_BENCH=ON
ctest --test-dir build --output-on-failure --parallel "$jobs"

build build-asan -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON -DTW_TESTS=ON -DTW_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure --parallel "$jobs" -L unit

build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_TSAN=ON -DTW_TESTS=ON -DTW_BENCH=OFF
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" -L threads
