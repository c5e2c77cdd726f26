#!/usr/bin/env bash
# Screenshot of a J1939 page of ozl, or of one of its dialogs, on a small
# J1939 project, taken under Xvfb:
#   tools/screenshot_j1939.sh <signal|overview|settings|addpgn|import>
# writes build/screenshots/j1939_<view>.png. The signal definition page
# shows PGN 61444 selected.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${OZL_BUILD_DIR:-$root/build}"
view="${1:?usage: screenshot_j1939.sh <signal|overview|settings|addpgn|import>}"
if [ ! -f "$build/build.ninja" ]; then
    bash "$root/tools/build.sh"
else
    cmake --build "$build" --target j1939_showcase
fi
out="$build/screenshots"
home="$out/j1939-home"
rm -rf "$home"
mkdir -p "$home"
env -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/j1939_showcase" "$view" "$out/j1939_$view.png" \
    >/dev/null 2>&1
echo "$out/j1939_$view.png"
