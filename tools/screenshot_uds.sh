#!/usr/bin/env bash
# Screenshot of the UDS service table or the UDS indication table (the
# "Services" and "Static Indication" tabs of the general settings) on a small
# project, taken under Xvfb:
#   tools/screenshot_uds.sh [services|indication]
# writes build/screenshots/uds_<view>.png.
set -euo pipefail
view="${1:-services}"
OZL_SHOWCASE=uds_showcase exec "$(dirname "$0")/screenshot.sh" "$view" "uds_$view"
