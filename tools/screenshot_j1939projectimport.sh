#!/usr/bin/env bash
# Screenshot of the J1939 project import dialog after reading a project's
# transmit groups, taken under Xvfb (build/screenshots/j1939_projectimport.png).
set -euo pipefail
OZL_SHOWCASE=projectimport_showcase exec "$(dirname "$0")/screenshot.sh" j1939 j1939_projectimport
