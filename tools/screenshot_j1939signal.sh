#!/usr/bin/env bash
# Screenshot of the J1939 signal definition page with PGN 61444 selected under Xvfb
# (build/screenshots/j1939_signal.png).
exec "$(dirname "$0")/screenshot_j1939.sh" signal
