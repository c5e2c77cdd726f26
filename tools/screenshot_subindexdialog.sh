#!/usr/bin/env bash
# Screenshot of the sub-index selection dialog of the object dictionary page
# ("Add Sub at defined position" on sub-index 1 of 0x2000 of a small CANopen
# project), taken under Xvfb. Writes build/screenshots/subindexdialog.png.
set -euo pipefail
source "$(dirname "$0")/showcase_env.sh"
showcase_build ozl_showcase
showcase_run subindexdialog ozl_showcase "$out/subindexdialog.png" subindex >/dev/null 2>&1
echo "$out/subindexdialog.png"
