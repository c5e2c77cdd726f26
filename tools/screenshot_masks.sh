#!/usr/bin/env bash
# Screenshots of the object masks of ozl under Xvfb, in the main window in
# expert mode on a small CANopen project: the PDO mapping mask (0x1A00),
# the NMT startup mask (0x1F80) and the NMT slave assignment mask (0x1F81).
# Writes build/screenshots/mask_pdomapping.png, mask_nmt_startup.png and
# mask_nmt_slaves.png.
set -euo pipefail
source "$(dirname "$0")/showcase_env.sh"
showcase_build masks_showcase
mkdir -p "$out"
shoot() {
    showcase_run masks masks_showcase "$out/$1.png" "${@:2}" >/dev/null 2>&1
    echo "$out/$1.png"
}
shoot mask_pdomapping 0x1A00 1
shoot mask_nmt_startup 0x1F80
shoot mask_nmt_slaves 0x1F81 1
