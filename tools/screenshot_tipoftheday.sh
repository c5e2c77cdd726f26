#!/usr/bin/env bash
# Screenshot of the tip of the day (the test tip file and pictures) in the
# application style, taken under Xvfb: build/screenshots/tipoftheday.png.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/screenshot.sh" tipoftheday tipoftheday "$root/tests/fixtures/tips/tips.txt"
