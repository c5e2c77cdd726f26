#!/usr/bin/env bash
# Screenshots of the search and replace preview and of the settings search
# highlighting a setting on another page of the window, under Xvfb. Writes
# build/screenshots/tools_*.png.
set -euo pipefail
source "$(dirname "$0")/showcase_env.sh"
showcase_build tools_showcase
showcase_run tools tools_showcase "$out" >/dev/null 2>&1
ls "$out"/tools_*.png
