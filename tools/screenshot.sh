#!/usr/bin/env bash
# Shows one window of a showcase program under Xvfb and saves a picture:
#   tools/screenshot.sh <window> <name> [argument]
# writes build/screenshots/<name>.png. The program is fennix_showcase (see
# tests/gui_support/fennix_showcase.cpp) unless OZL_SHOWCASE names another
# one that takes the same arguments. Builds the program first when needed.
set -euo pipefail
source "$(dirname "$0")/showcase_env.sh"
program="${OZL_SHOWCASE:-fennix_showcase}"
window="$1"
name="$2"
shift 2
showcase_build "$program"
showcase_run "$name" "$program" "$window" "$out/$name.png" "$@"
echo "$out/$name.png"
