#!/usr/bin/env bash
# Screenshot of the raw CAN page ("CAN ID Database") of ozl on a small raw
# CAN project, taken under Xvfb:
#   tools/screenshot_rawcan.sh [canids|overview|settings]
# writes build/screenshots/rawcan_<view>.png. The CAN-IDs tab shows 0x7ff
# "Brake" with its three signals.
set -euo pipefail
view="${1:-canids}"
OZL_SHOWCASE=rawcan_showcase exec "$(dirname "$0")/screenshot.sh" "$view" "rawcan_$view"
