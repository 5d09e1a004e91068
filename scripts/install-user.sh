#!/usr/bin/env bash
# Installs for the current user what an installer would: registers the in-process servers
# into the platform state directory and creates the folders, the default background picture
# and the first start's settings file below the Documents folder.
# Usage: scripts/install-user.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: install-user.sh BUILD_DIR}" && pwd)

state=${TARNWICK_STATE_DIR:-${XDG_STATE_HOME:-$HOME/.local/state}/tarnwick}
mkdir -p -m 700 "$state"
export TARNWICK_STATE_DIR=$state

mapfile -t servers < "$build/servers.txt"
"$build/platform/com/tw_regsvr" "${servers[@]}"

# Without a webcam the demo camera stands in, so the program has something to show. A
# v4l2loopback node labelled "Virtual Camera" is the kit's output, not a webcam.
webcam=false
for name in /sys/class/video4linux/video*/name; do
  if [ -r "$name" ] && [ "$(cat "$name")" != "Virtual Camera" ]; then
    webcam=true
  fi
done
if ! $webcam; then
  "$build/platform/capture/tw_install_test_camera" "$root/assets/testcamera/demo-camera.txt"
  echo "No webcam attached: installed the demo camera \"Tarnwick Demo Camera\"."
fi

# The Documents folder as the program finds it: XDG_DOCUMENTS_DIR from user-dirs.dirs, else
# ~/Documents.
documents=""
dirs_file="${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs"
if [ -f "$dirs_file" ]; then
  line=$(grep -E '^XDG_DOCUMENTS_DIR=' "$dirs_file" | tail -n 1 || true)
  value=${line#XDG_DOCUMENTS_DIR=}
  value=${value%\"}
  value=${value#\"}
  case "$value" in
    '$HOME'/*) documents="$HOME/${value#\$HOME/}" ;;
    /*) documents=$value ;;
  esac
fi
[ -n "$documents" ] || documents="$HOME/Documents"

mkdir -p "$documents/Tarnwick/TarnwickXML" "$documents/Tarnwick/StartupFilesWebcam"
cp -n "$root/assets/defaultBackground.jpg" "$documents/Tarnwick/StartupFilesWebcam/defaultBackground.jpg"
# The first start's settings: automatic exposure and white balance, the green screen keyed over
# the default background. A file already there is the user's and stays as it is.
defaults="$documents/Tarnwick/TarnwickXML/WebcamDefaultSettings.txt"
if [ ! -e "$defaults" ] && [ ! -L "$defaults" ]; then
  cp "$root/assets/WebcamDefaultSettings.txt" "$defaults"
  echo "Default settings: $defaults"
fi

echo "Registered into $state:"
printf '  %s\n' "${servers[@]}"
echo "Settings folder: $documents/Tarnwick/TarnwickXML"
echo "Default background: $documents/Tarnwick/StartupFilesWebcam/defaultBackground.jpg"
