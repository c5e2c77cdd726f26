#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${OZL_BUILD_DIR:-$root/build}"
bash "$root/tools/bootstrap.sh"
bash "$root/tools/build.sh"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)"
