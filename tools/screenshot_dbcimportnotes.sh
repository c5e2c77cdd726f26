#!/usr/bin/env bash
# Screenshot of the J1939 project import dialog after reading a DBC file,
# with the notes of what the import did not keep, taken under Xvfb
# (build/screenshots/dbc_importnotes.png).
set -euo pipefail
OZL_SHOWCASE=projectimport_showcase exec "$(dirname "$0")/screenshot.sh" j1939dbc dbc_importnotes
