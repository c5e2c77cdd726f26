#!/usr/bin/env bash
# Screenshot of the device description page of ozl on a small CANopen
# project with product texts, bit rates and a comment filled in, taken
# under Xvfb. Writes build/screenshots/devicedescription.png.
set -euo pipefail
source "$(dirname "$0")/showcase_env.sh"
showcase_build devicedescription_showcase
mkdir -p "$out"
showcase_run devicedescription devicedescription_showcase "$out/devicedescription.png" >/dev/null 2>&1
echo "$out/devicedescription.png"
