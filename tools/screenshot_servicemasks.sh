#!/usr/bin/env bash
# Screenshots under Xvfb of the device type mask (0x1000, profile 401 page)
# and of the PDO service mask on the segment page, in the main window in
# expert mode. Writes build/screenshots/mask_devicetype401.png and
# mask_pdoservice.png.
set -euo pipefail
source "$(dirname "$0")/showcase_env.sh"
showcase_build servicemasks_showcase service_templates
mkdir -p "$out"
shoot() {
    showcase_run servicemasks servicemasks_showcase "$out/$1.png" "${@:2}" >/dev/null 2>&1
    echo "$out/$1.png"
}
shoot mask_devicetype401 devicetype
shoot mask_pdoservice pdo
