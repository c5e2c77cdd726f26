#!/usr/bin/env bash
# Measures a clean configure + build and the test run of this checkout. The
# build is measured in two steps: the programs, libraries and benchmarks
# (build-main), then the tests (build-tests); "clean build" is configure and
# both.
#
#   bash bench/build_time.sh [-j JOBS] [-c CPUS] [-B DIR] [-n] [-k] [-- CMAKE_ARGS...]
#
#   -j JOBS   parallel jobs of the build and of ctest (default 2)
#   -c CPUS   CPU list the whole run is pinned to with taskset (default 0,1;
#             "all" runs unpinned)
#   -B DIR    build folder, wiped first (default <root>/build-time)
#   -n        build only, no test run
#   -k        keep the build folder afterwards
#   -t N      list the N slowest compile steps (default 15)
#   -M        build the programs, libraries and benchmarks through ccache and
#             leave them out of the "clean build" figure (to measure the
#             tests alone, when the rest is in the cache)
#
# The compiler cache is switched off (CCACHE_DISABLE=1), so the figures are
# the compiler's and not the cache's. CPU seconds are user+sys of every
# process of a step, from /usr/bin/time. The load average is printed before
# and after, as other builds on the same machine skew the wall times.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
jobs=2
cpus=0,1
build="$root/build-time"
run_tests=1
keep=0
slowest=15
main_cached=0
while getopts "j:c:B:nkt:M" opt; do
    case "$opt" in
        j) jobs="$OPTARG" ;;
        c) cpus="$OPTARG" ;;
        B) build="$OPTARG" ;;
        n) run_tests=0 ;;
        k) keep=1 ;;
        t) slowest="$OPTARG" ;;
        M) main_cached=1 ;;
        *) sed -n '2,24p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))

if [[ ! -x /usr/bin/time ]]; then
    echo "build_time.sh: /usr/bin/time is missing (apt-get install time)" >&2
    exit 2
fi
case "$build" in
    "" | / | "$root" | "$root/")
        echo "build_time.sh: refusing to wipe '$build'" >&2
        exit 2 ;;
esac

pin=()
if [[ "$cpus" != all ]]; then
    command -v taskset >/dev/null || { echo "build_time.sh: taskset is missing (util-linux)" >&2; exit 2; }
    pin=(taskset -c "$cpus")
fi

export CCACHE_DISABLE=1
times="$(mktemp)"
trap 'rm -f "$times"' EXIT

# step NAME COMMAND...: runs the command under /usr/bin/time and appends
# "NAME wall cpu status" to $times.
step() {
    local name="$1"
    shift
    local out status=0
    out="$(mktemp)"
    /usr/bin/time -f "%e %U %S" -o "$out" "$@" || status=$?
    # time writes its own note above the figures when the command failed.
    read -r wall user sys < <(tail -n 1 "$out")
    rm -f "$out"
    echo "$name $wall $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $status" >> "$times"
    return 0
}

load_before="$(uptime)"
rm -rf "$build"
step configure "${pin[@]}" cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
if [[ "$(awk '$1 == "configure" {print $4}' "$times")" != 0 ]]; then
    echo "build_time.sh: configure failed" >&2
    exit 1
fi
# First the programs, libraries and benchmarks, then the tests, so that the
# figures show what each part costs.
main_targets=()
for dir in "$build"/*/; do
    dir="${dir%/}"
    name="${dir##*/}"
    [[ "$name" == tests || "$name" == CMakeFiles ]] && continue
    # A folder of CMake's own ("all" takes the folders below it along), or
    # one that only holds such folders (libs/, platform/).
    if [[ -f "$dir/cmake_install.cmake" ]]; then
        main_targets+=("$name/all")
    else
        for sub in "$dir"/*/cmake_install.cmake; do
            [[ -f "$sub" ]] && main_targets+=("$name/$(basename "$(dirname "$sub")")/all")
        done
    fi
done
if [[ "$main_cached" == 1 ]]; then
    step cached-main env -u CCACHE_DISABLE "${pin[@]}" cmake --build "$build" --parallel "$jobs" --target "${main_targets[@]}"
else
    step build-main "${pin[@]}" cmake --build "$build" --parallel "$jobs" --target "${main_targets[@]}"
fi
step build-tests "${pin[@]}" cmake --build "$build" --parallel "$jobs"
build_status="$(awk '$1 != "configure" && $4 != 0 {s = $4} END {print s + 0}' "$times")"
if [[ "$run_tests" == 1 && "$build_status" == 0 ]]; then
    (cd "$build" && step tests "${pin[@]}" ctest --parallel "$jobs" --output-on-failure)
fi
load_after="$(uptime)"

steps=0
[[ -f "$build/.ninja_log" ]] && steps="$(($(wc -l < "$build/.ninja_log") - 1))"
echo
echo "== build time of $root"
echo "jobs $jobs, cpus $cpus, build folder $build, $steps build steps"
echo "load before: ${load_before#*load average: }"
echo "load after:  ${load_after#*load average: }"
printf '%-12s %12s %12s %8s\n' step "wall s" "cpu s" status
awk '{ printf "%-12s %12.1f %12.1f %8s\n", $1, $2, $3, $4; wall += $2; cpu += $3 }
     $1 != "tests" && $1 !~ /^cached/ { bwall += $2; bcpu += $3 }
     END { printf "%-12s %12.1f %12.1f\n", "clean build", bwall, bcpu;
           printf "%-12s %12.1f %12.1f\n", "total", wall, cpu;
           printf "total wall %d min %02d s\n", int(wall / 60), int(wall % 60) }' "$times"

# .ninja_log: start and end in ms, then the output. Each compile step's own
# wall time, the slowest first.
if [[ "$slowest" -gt 0 && -f "$build/.ninja_log" ]]; then
    echo
    echo "slowest compile steps (wall s):"
    awk 'NR > 1 && $4 ~ /\.o$/ { printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' "$build/.ninja_log" \
        | sort -rn | head -n "$slowest"
fi

if [[ "$keep" == 0 ]]; then
    rm -rf "$build"
fi
status=0
while read -r _ _ _ s; do
    [[ "$s" == 0 ]] || status=1
done < "$times"
exit "$status"
