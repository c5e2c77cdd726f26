#!/usr/bin/env bash
# Screenshots of the project comparison under Xvfb: one per page with
# differences (objects, PGNs, CAN-IDs, general and J1939 settings), the
# wizard presentation of the EnergyBus configurator and the settings dialog.
# Writes build/screenshots/compare_*.png.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${OZL_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
    bash "$root/tools/build.sh"
else
    cmake --build "$build" --target compare_showcase
fi
out="$build/screenshots"
home="$out/compare-home"
rm -rf "$home"
mkdir -p "$home"
env -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/compare_showcase" "$out" >/dev/null 2>&1
ls "$out"/compare_*.png
