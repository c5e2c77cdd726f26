#!/usr/bin/env bash
# Screenshot of the busy dialog of a generation from the window, taken under Xvfb:
# build/screenshots/busy.png (see tests/ozl_app/shell/shell_showcase.cpp).
set -euo pipefail
OZL_SHOWCASE=shell_showcase bash "$(dirname "$0")/screenshot.sh" busy busy
