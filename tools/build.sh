#!/usr/bin/env bash
# Configures and builds the whole tree into build/ (or $OZL_BUILD_DIR).
# When ccache is installed, every compile goes through it with settings that
# let another checkout of the project (a second worktree, CI's clone in
# another folder) reuse what this one compiled: see cmake/OzlCompileCache.cmake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${OZL_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"
