#!/usr/bin/env bash
# Screenshot of the object dictionary page of ozl on a small CANopen project
# with the index page of 0x1A00 open, taken under Xvfb. Writes
# build/screenshots/objectdictionary.png.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${OZL_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
    bash "$root/tools/build.sh"
else
    cmake --build "$build" --target ozl_showcase
fi
out="$build/screenshots"
home="$out/objectdictionary-home"
rm -rf "$home"
mkdir -p "$home"
env -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/ozl_showcase" "$out/objectdictionary.png" "${1:-0x1A00}" \
    >/dev/null 2>&1
echo "$out/objectdictionary.png"
