#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the main job:
# ozl_cli generates the shipped example project into build/example-output/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${OZL_BUILD_DIR:-$root/build}"
bash "$root/tools/bootstrap.sh"
bash "$root/tools/build.sh"

example="$root/examples/j1939_example.pxap"
out="$build/example-output"
rm -rf "$out"
mkdir -p "$out"
cp "$example" "$out/"
cli="$build/bin/ozl_cli"
set +e
"$cli" -project "$out/$(basename "$example")" -s
rc=$?
set -e
echo
echo "ozl_cli exit code: $rc"
echo "Files in $out:"
ls -l "$out"
exit $rc
