#!/usr/bin/env bash
# Shows one window of the GUI support library under Xvfb and saves a picture:
#   tools/screenshot.sh <window> <name> [argument]
# writes build/screenshots/<name>.png (see tests/gui_support/fennix_showcase.cpp).
# Builds the showcase program first when needed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${OZL_BUILD_DIR:-$root/build}"
window="$1"
name="$2"
shift 2
if [ ! -f "$build/build.ninja" ]; then
    bash "$root/tools/build.sh"
else
    cmake --build "$build" --target fennix_showcase >/dev/null
fi
out="$build/screenshots"
mkdir -p "$out"
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$build/bin/fennix_showcase" "$window" "$out/$name.png" "$@"
echo "$out/$name.png"
