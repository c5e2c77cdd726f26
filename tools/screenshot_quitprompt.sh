#!/usr/bin/env bash
# Screenshot of the unsaved-changes prompt of Quit, taken under Xvfb:
# build/screenshots/quitprompt.png (see tests/ozl_app/shell/shell_showcase.cpp).
set -euo pipefail
OZL_SHOWCASE=shell_showcase bash "$(dirname "$0")/screenshot.sh" quitprompt quitprompt
