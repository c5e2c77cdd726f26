#!/usr/bin/env bash
# Screenshot of the about box in the application style, taken under Xvfb:
# build/screenshots/about.png.
set -euo pipefail
bash "$(dirname "$0")/screenshot.sh" about about
