#!/usr/bin/env bash
# Screenshot of a J1939 page of ozl, or of one of its dialogs, on a small
# J1939 project, taken under Xvfb:
#   tools/screenshot_j1939.sh <signal|overview|settings|services|diagnostics|addpgn|import>
# writes build/screenshots/j1939_<view>.png. The signal definition page
# shows PGN 61444 selected.
set -euo pipefail
view="${1:?usage: screenshot_j1939.sh <signal|overview|settings|services|diagnostics|addpgn|import>}"
OZL_SHOWCASE=j1939_showcase exec "$(dirname "$0")/screenshot.sh" "$view" "j1939_$view"
