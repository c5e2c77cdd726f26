#!/usr/bin/env bash
# Screenshot of the paste destination dialog of the object dictionary page
# ("Paste Index .. " after copying 0x2000 of a small CANopen project), taken
# under Xvfb. Writes build/screenshots/pastedestination.png.
set -euo pipefail
source "$(dirname "$0")/showcase_env.sh"
showcase_build ozl_showcase
showcase_run pastedestination ozl_showcase "$out/pastedestination.png" paste >/dev/null 2>&1
echo "$out/pastedestination.png"
