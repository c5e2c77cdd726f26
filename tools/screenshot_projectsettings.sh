#!/usr/bin/env bash
# Screenshot of a tab of the project settings pages of ozl on a small
# CANopen project, taken under Xvfb:
#   tools/screenshot_projectsettings.sh <common0-4|stack0-3>
# writes build/screenshots/projectsettings_<view>.png: common0 ... common4
# are the tabs of the Common Settings page, stack0 ... stack3 those of the
# CANopen stack settings page.
set -euo pipefail
view="${1:?usage: screenshot_projectsettings.sh <common0-4|stack0-3>}"
OZL_SHOWCASE=projectsettings_showcase exec "$(dirname "$0")/screenshot.sh" "$view" "projectsettings_$view"
