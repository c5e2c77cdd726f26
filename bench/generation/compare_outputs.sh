#!/bin/bash
# Generates one project with two builds of ozl_cli, each in a fresh folder,
# and compares every output file and the console log. The generation date
# in the file heads and the folder names are masked; anything else that
# differs is printed and the script exits with 1.
#
#   compare_outputs.sh PROJECT.pxap BEFORE_BIN_DIR AFTER_BIN_DIR [WORK_DIR]
#
# A BIN_DIR holds ozl_cli and the libraries it loads (a copy of a build's
# bin/ folder keeps an earlier build for the comparison).
set -u
if [ $# -lt 3 ]; then
    echo "usage: $0 PROJECT.pxap BEFORE_BIN_DIR AFTER_BIN_DIR [WORK_DIR]" >&2
    exit 2
fi
project=$1
before=$2
after=$3
work=${4:-$(mktemp -d)}

generate() {
    local bin=$1 folder=$2
    rm -rf "$folder"
    mkdir -p "$folder"
    cp "$project" "$folder/project.pxap"
    (cd "$folder" && LD_LIBRARY_PATH="$bin" "$bin/ozl_cli" -project project.pxap >console.txt 2>&1)
    echo "exit $?" >>"$folder/console.txt"
}

mask() {
    # Dates as the file heads and logs write them, and the folder itself.
    sed -E -e "s#$2#<folder>#g" \
        -e 's/[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}/<date>/g' \
        -e 's/[0-9]{4}-[0-9]{2}-[0-9]{2}[T ][0-9]{2}:[0-9]{2}(:[0-9]{2}(\.[0-9]+)?)?/<date>/g' \
        -e 's/[0-9]{2}[.\/][0-9]{2}[.\/][0-9]{4}/<date>/g' \
        -e 's/(CreationTime|CreationDate|ModificationTime|ModificationDate)=.*/\1=<date>/' "$1"
}

generate "$before" "$work/before"
generate "$after" "$work/after"

status=0
files=$( (cd "$work/before" && ls -A; cd "$work/after" && ls -A) | grep -v '^project.pxap$' | sort -u)
for name in $files; do
    if [ ! -f "$work/before/$name" ] || [ ! -f "$work/after/$name" ]; then
        echo "only in one tree: $name"
        status=1
        continue
    fi
    if ! diff -q <(mask "$work/before/$name" "$work/before") <(mask "$work/after/$name" "$work/after") >/dev/null; then
        echo "differs: $name"
        diff <(mask "$work/before/$name" "$work/before") <(mask "$work/after/$name" "$work/after") | head -20
        status=1
    fi
done
count=$(echo "$files" | wc -w)
if [ $status -eq 0 ]; then
    echo "$count files identical (dates masked) in $work"
fi
exit $status
