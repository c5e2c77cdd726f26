#!/usr/bin/env bash
# Screenshot of the settings dialog, taken under Xvfb.
# Writes build/screenshots/settings.png.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${OZL_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
    bash "$root/tools/build.sh"
else
    cmake --build "$build" --target shell_showcase >/dev/null
fi
out="$build/screenshots"
home="$out/settings-home"
rm -rf "$home"
mkdir -p "$home"
env -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/shell_showcase" settings "$out/settings.png" >/dev/null 2>&1
echo "$out/settings.png"
