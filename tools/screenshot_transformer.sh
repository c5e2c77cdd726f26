#!/usr/bin/env bash
# Screenshot of the project transformer window after a run on the fixture
# tree, taken under Xvfb: build/screenshots/transformer.png.
set -euo pipefail
source "$(dirname "$0")/showcase_env.sh"
showcase_build transformer_showcase
mkdir -p "$out"
showcase_run transformer transformer_showcase "$out" >/dev/null 2>&1
echo "$out/transformer.png"
