#!/usr/bin/env bash
# Screenshot of the settings dialog, taken under Xvfb:
# build/screenshots/settings.png (see tests/ozl_app/shell/shell_showcase.cpp).
set -euo pipefail
OZL_SHOWCASE=shell_showcase bash "$(dirname "$0")/screenshot.sh" settings settings
