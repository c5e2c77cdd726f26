#!/usr/bin/env bash
# Shows how much a second checkout in another folder reuses of the compiles
# of a first one: clones the committed HEAD of this repository twice (the
# second one a level deeper), builds the first with an empty private ccache
# folder, then the second, and prints ccache's statistics of the second build.
#
#   bash bench/ccache_reuse.sh [-j JOBS] [-c CPUS] [-w WORKDIR] [-k] [-r]
#
#   -j JOBS    parallel jobs of each build (default 2)
#   -c CPUS    CPU list the builds are pinned to with taskset (default all)
#   -w WORKDIR where the clones and the cache go (default a new folder in /tmp)
#   -k         keep WORKDIR afterwards
#   -r         no first clone and no private cache: the second clone uses the
#              cache as it is (filled by this checkout's own build of HEAD),
#              and its statistics are counted in a log of its own
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
jobs=2
cpus=all
work=""
keep=0
reuse=0
while getopts "j:c:w:kr" opt; do
    case "$opt" in
        j) jobs="$OPTARG" ;;
        c) cpus="$OPTARG" ;;
        w) work="$OPTARG" ;;
        k) keep=1 ;;
        r) reuse=1 ;;
        *) sed -n '2,16p' "$0"; exit 2 ;;
    esac
done
command -v ccache >/dev/null || { echo "ccache_reuse.sh: ccache is not installed" >&2; exit 2; }
if [[ -z "$work" ]]; then
    work="$(mktemp -d /tmp/ozl-ccache-reuse.XXXXXX)"
elif [[ -e "$work" ]]; then
    echo "ccache_reuse.sh: $work exists already" >&2
    exit 2
fi
[[ "$keep" == 1 ]] || trap 'rm -rf "$work"' EXIT
pin=()
[[ "$cpus" == all ]] || pin=(taskset -c "$cpus")

unset CCACHE_DISABLE
first="$work/first/ozl"
second="$work/second/deeper/ozl"
[[ "$reuse" == 1 ]] || git clone --quiet --no-hardlinks "$root" "$first"
git clone --quiet --no-hardlinks "$root" "$second"

build() {
    cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    "${pin[@]}" cmake --build "$1/build" --parallel "$jobs" >"$1/build.log" 2>&1 \
        || { tail -n 30 "$1/build.log"; echo "ccache_reuse.sh: build of $1 failed" >&2; exit 1; }
}

if [[ "$reuse" == 1 ]]; then
    # Only this build's own counts: other builds share the cache.
    export CCACHE_STATSLOG="$work/second.stats"
    echo "== second checkout $second (the cache as it is)"
    build "$second"
    ccache --show-log-stats --verbose
else
    # A cache of this experiment's own, so that other builds on the machine
    # neither fill nor use it.
    export CCACHE_DIR="$work/ccache"
    mkdir -p "$CCACHE_DIR"
    ccache --max-size=20G >/dev/null
    echo "== first checkout $first (empty cache)"
    ccache --zero-stats >/dev/null
    build "$first"
    ccache --show-stats --verbose
    echo
    echo "== second checkout $second"
    ccache --zero-stats >/dev/null
    build "$second"
    ccache --show-stats --verbose
fi
echo
awk '/Building (C|CXX) object/ { n++ } END { print n " compile steps in the second build" }' "$second/build.log"
