#!/usr/bin/env bash
# Screenshot of the J1939 settings page under Xvfb
# (build/screenshots/j1939_settings.png).
exec "$(dirname "$0")/screenshot_j1939.sh" settings
