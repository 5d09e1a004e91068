#!/usr/bin/env bash
# Installs the Debian packages that building and running the program need, when any is
# missing; with --tests also those of the tests and benchmarks.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-qpa-plugins
  qt6-webengine-dev qt6-webchannel-dev libqt6webenginecore6-bin
  libgdk-pixbuf-2.0-dev libfreetype-dev libfontconfig-dev fonts-liberation2
  libharfbuzz-dev libfribidi-dev fonts-noto-core fonts-noto-color-emoji
  libturbojpeg0-dev libxxhash-dev
)
test_packages=(
  clang
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-private-dev
  locales
  fonts-noto-cjk
  dbus-daemon
)
case "${1:-}" in
  "") ;;
  --tests) packages+=("${test_packages[@]}") ;;
  *) echo "usage: install-packages.sh [--tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# One line per step here; the package manager's own output goes to a log of its own.
log=$(mktemp "${TMPDIR:-/tmp}/tarnwick-packages.XXXXXX.log")
step() {
  local what=$1
  shift
  echo "$what"
  if ! "$@" >>"$log" 2>&1 </dev/null; then
    echo "$what: failed; the package manager's output is in $log" >&2
    exit 1
  fi
}
step "Updating the package lists" "${sudo[@]}" apt-get update
step "Installing ${#missing[@]} packages: ${missing[*]}" \
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
echo "Packages installed (the package manager's output is in $log)."
