#!/usr/bin/env bash
# Shows one window of a showcase program under Xvfb and saves a picture:
#   tools/screenshot.sh <window> <name> [argument]
# writes build/screenshots/<name>.png. The program is fennix_showcase (see
# tests/gui_support/fennix_showcase.cpp) unless OZL_SHOWCASE names another
# one that takes the same arguments. It runs with a home folder of its own,
# so that no saved settings change the picture. Builds the program first
# when needed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${OZL_BUILD_DIR:-$root/build}"
program="${OZL_SHOWCASE:-fennix_showcase}"
window="$1"
name="$2"
shift 2
if [ ! -f "$build/build.ninja" ]; then
    bash "$root/tools/build.sh"
else
    cmake --build "$build" --target "$program" >/dev/null
fi
out="$build/screenshots"
home="$out/$name-home"
rm -rf "$home"
mkdir -p "$home"
env -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/$program" "$window" "$out/$name.png" "$@"
echo "$out/$name.png"
