#!/usr/bin/env bash
# Screenshot of the Add PGN dialog under Xvfb
# (build/screenshots/j1939_addpgn.png).
exec "$(dirname "$0")/screenshot_j1939.sh" addpgn
