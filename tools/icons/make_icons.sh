#!/usr/bin/env bash
# Redraws the GUI program's icons into ozl/ozl_app/resources/icon/icon.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -fPIC -o "$tmp/make_icons" "$root/tools/icons/make_icons.cpp" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$tmp/make_icons" "$root/ozl/ozl_app/resources/icon/icon"
