#!/usr/bin/env bash
# Screenshot of the J1939 PGN overview page under Xvfb
# (build/screenshots/j1939_overview.png).
exec "$(dirname "$0")/screenshot_j1939.sh" overview
