#!/bin/sh
# Writes the moc file of a test source (ozl_test_moc in OzlHelpers.cmake):
#
#   sh ozl_test_moc.sh MOC SOURCE OUTPUT DEFINITIONS INCLUDES
#
# DEFINITIONS and INCLUDES are moc option files (the target's definitions;
# its include folders and the compiler's predefined macros). moc first reads
# the source alone, with the definitions only. What it writes then is what it
# writes with every header read, unless a class of the source has methods
# with arguments, properties, enums or interfaces (whether such a type is a
# QObject pointer or a gadget is known only from the headers that declare it)
# or the source has #if/#ifdef lines (their macros may come from a header).
# Such a source is read once more with the include folders, as AUTOMOC runs
# moc. Both runs write OUTPUT.d, the files moc read.
set -e
[ $# -eq 5 ] || { echo "usage: ozl_test_moc.sh MOC SOURCE OUTPUT DEFINITIONS INCLUDES" >&2; exit 2; }
moc=$1 source=$2 output=$3 definitions=$4 includes=$5
"$moc" "@$definitions" --output-json --output-dep-file -o "$output" "$source"
if grep -q -E '"(arguments|properties|enums|interfaces)"' "$output.json" \
    || grep -q -E '^[[:space:]]*#[[:space:]]*(if|elif)' "$source"; then
    # The source includes OUTPUT: gone, moc does not read it as a header.
    rm -f "$output.json" "$output"
    "$moc" "@$definitions" "@$includes" --output-dep-file -o "$output" "$source"
else
    rm -f "$output.json"
fi
