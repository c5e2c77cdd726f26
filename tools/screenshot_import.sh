#!/usr/bin/env bash
# Screenshots of the import dialogs under Xvfb: the file import dialog after
# a Read (build/screenshots/import_file.png) and the master mirror dialog
# after Process (import_mirror.png).
set -euo pipefail
source "$(dirname "$0")/showcase_env.sh"
showcase_build import_showcase
showcase_run import import_showcase "$out" >/dev/null 2>&1
ls "$out"/import_*.png
