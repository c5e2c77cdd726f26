#!/usr/bin/env bash
# Screenshots of the object masks of ozl under Xvfb, in the main window in
# expert mode on a small CANopen project: the PDO mapping mask (0x1A00),
# the NMT startup mask (0x1F80) and the NMT slave assignment mask (0x1F81).
# Writes build/screenshots/mask_pdomapping.png, mask_nmt_startup.png and
# mask_nmt_slaves.png.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${OZL_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
    bash "$root/tools/build.sh"
else
    cmake --build "$build" --target masks_showcase
fi
out="$build/screenshots"
home="$out/masks-home"
mkdir -p "$out"
shoot() {
    rm -rf "$home"
    mkdir -p "$home"
    env -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/masks_showcase" "$out/$1.png" "${@:2}" >/dev/null 2>&1
    echo "$out/$1.png"
}
shoot mask_pdomapping 0x1A00 1
shoot mask_nmt_startup 0x1F80
shoot mask_nmt_slaves 0x1F81 1
