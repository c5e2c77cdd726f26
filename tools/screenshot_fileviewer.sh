#!/usr/bin/env bash
# Screenshot of the file viewer showing a generated C file (gen_pgn.c of the
# example project), taken under Xvfb: build/screenshots/fileviewer.png.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${OZL_BUILD_DIR:-$root/build}"
[ -f "$build/build.ninja" ] || bash "$root/tools/build.sh"
cmake --build "$build" --target ozl_cli >/dev/null

# A fixed, neutral folder: the viewer may show the file's path.
work=/tmp/ozl-example
rm -rf "$work"
mkdir -p "$work"
cp "$root/examples/j1939_example.pxap" "$work/"
"$build/bin/ozl_cli" -project "$work/j1939_example.pxap" >/dev/null || true
if [ ! -f "$work/gen_pgn.c" ]; then
    echo "ozl_cli wrote no gen_pgn.c" >&2
    exit 1
fi
bash "$root/tools/screenshot.sh" fileviewer fileviewer "$work/gen_pgn.c"
