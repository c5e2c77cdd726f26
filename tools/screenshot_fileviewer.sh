#!/usr/bin/env bash
# Screenshot of the file viewer showing a generated C file (gen_pgn.c of the
# example project), taken under Xvfb. Writes build/screenshots/fileviewer.png.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${OZL_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
    bash "$root/tools/build.sh"
else
    cmake --build "$build" --target fennix_showcase ozl_cli
fi

out="$build/screenshots"
work="$out/example"
rm -rf "$work"
mkdir -p "$work"
cp "$root/examples/j1939_example.pxap" "$work/"
"$build/bin/ozl_cli" -project "$work/j1939_example.pxap" >/dev/null || true
if [ ! -f "$work/gen_pgn.c" ]; then
    echo "ozl_cli wrote no gen_pgn.c" >&2
    exit 1
fi

env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$build/bin/fennix_showcase" fileviewer "$out/fileviewer.png" "$work/gen_pgn.c"
echo "$out/fileviewer.png"
