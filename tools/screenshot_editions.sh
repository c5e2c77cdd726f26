#!/usr/bin/env bash
# Screenshots of the start window of each edition (ozl --edition=NAME without
# a project), taken under Xvfb: build/screenshots/edition_<NAME>.png.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
for edition in j1939 canopen can energybus; do
    bash "$root/tools/screenshot_ozl.sh" none "edition_$edition" "--edition=$edition"
done
