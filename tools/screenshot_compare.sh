#!/usr/bin/env bash
# Screenshots of the project comparison under Xvfb: one per page with
# differences (objects, PGNs, CAN-IDs, general and J1939 settings), the
# wizard presentation of the EnergyBus configurator and the settings dialog.
# Writes build/screenshots/compare_*.png.
set -euo pipefail
source "$(dirname "$0")/showcase_env.sh"
showcase_build compare_showcase
showcase_run compare compare_showcase "$out" >/dev/null 2>&1
ls "$out"/compare_*.png
