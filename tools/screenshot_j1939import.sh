#!/usr/bin/env bash
# Screenshot of the PGN import dialog under Xvfb
# (build/screenshots/j1939_import.png).
exec "$(dirname "$0")/screenshot_j1939.sh" import
