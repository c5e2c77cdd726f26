#!/usr/bin/env bash
# Screenshot of the EnergyBus configurator of ozl under Xvfb:
#   tools/screenshot_energybus.sh <page|wizard>
# writes build/screenshots/energybus_<view>.png. The page shows four
# virtual devices with the controller's attributes; the wizard is the
# comparison after Apply on them.
set -euo pipefail
view="${1:?usage: screenshot_energybus.sh <page|wizard>}"
OZL_SHOWCASE=energybus_showcase exec "$(dirname "$0")/screenshot.sh" "$view" "energybus_$view"
