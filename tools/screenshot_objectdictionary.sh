#!/usr/bin/env bash
# Screenshot of the object dictionary page of ozl on a small CANopen project
# with the index page of 0x1A00 open, taken under Xvfb. Writes
# build/screenshots/objectdictionary.png.
set -euo pipefail
source "$(dirname "$0")/showcase_env.sh"
showcase_build ozl_showcase
showcase_run objectdictionary ozl_showcase "$out/objectdictionary.png" "${1:-0x1A00}" >/dev/null 2>&1
echo "$out/objectdictionary.png"
