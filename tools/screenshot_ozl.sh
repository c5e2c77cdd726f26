#!/usr/bin/env bash
# Screenshot of the main window of ozl on the example project, taken under
# Xvfb. Writes build/screenshots/ozl_main.png. The project "none" starts the
# window without one (a new project), as a user starts the program.
#   tools/screenshot_ozl.sh [project] [name] [extra ozl arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${OZL_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
    bash "$root/tools/build.sh"
else
    cmake --build "$build" --target ozl screengrab
fi
project="${1:-$root/examples/j1939_example.pxap}"
name="${2:-ozl_main}"
shift $(( $# > 2 ? 2 : $# ))

out="$build/screenshots"
work="$out/$name"
rm -rf "$work"
mkdir -p "$work/home/.config/brisal"
# The project is opened from one fixed, neutral folder: the status bar shows
# its path, and a picture must show no folder of the machine it was taken on.
shown=/tmp/ozl-example
opened=()
if [ "$project" != none ]; then
    rm -rf "$shown"
    mkdir -p "$shown"
    cp "$project" "$shown/"
    opened=("$shown/$(basename "$project")")
fi
# Settings of their own, for every edition: the window at the top left,
# 1000 x 760 pixels.
for edition in J1939Varnafold CANopenVarnafold CANVarnafold EnergyBusQuorrel; do
    cat > "$work/home/.config/brisal/${edition}_4.3.2.conf" <<'CONF'
[Geometry]
size=@Size(1000 760)
pos=@Point(0 0)
maximized=false
CONF
done

# A small window manager draws the title bar.
cat > "$work/twmrc" <<'TWM'
UsePPosition "on"
TitleFont "fixed"
MenuFont "fixed"
IconFont "fixed"
ResizeFont "fixed"
IconManagerFont "fixed"
RandomPlacement
NoGrabServer
TWM

env -u QT_QPA_PLATFORM HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" OZL_SHOT_DELAY="${OZL_SHOT_DELAY:-4}" \
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
        if command -v twm >/dev/null 2>&1; then twm -f "$(dirname "$3")/$(basename "$3" .png)/twmrc" >/dev/null 2>&1 & fi
        sleep 1
        "$1" "${@:4}" >/dev/null 2>&1 &
        pid=$!
        sleep "$OZL_SHOT_DELAY"
        "$2" "$3" 0 0 1010 790
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    ' shot "$build/bin/ozl" "$build/bin/screengrab" "$out/$name.png" "${opened[@]}" "$@"
echo "$out/$name.png"
