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
  libturbojpeg0-dev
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

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
