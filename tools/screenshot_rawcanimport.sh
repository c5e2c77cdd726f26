#!/usr/bin/env bash
# Screenshot of the raw CAN project import dialog after reading a DBC file
# of two messages, taken under Xvfb (build/screenshots/rawcan_import.png).
set -euo pipefail
OZL_SHOWCASE=projectimport_showcase exec "$(dirname "$0")/screenshot.sh" rawcan rawcan_import
