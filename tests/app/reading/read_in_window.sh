#!/bin/sh
# Reads the sample novel to its ending in a window, on a virtual X display,
# with a fresh data folder. Usage: read_in_window.sh EBRIN SCRIPT_DIR OUT_DIR
# A reading that has not ended in five minutes has hung: it is stopped and
# its log shown.
set -eu
ebrin=$1
scripts=$2
out=$3
rm -rf "$out"
mkdir -p "$out"
cp "$scripts/read_to_ending.script" "$out/"
if ! timeout -k 10 300 sh "$scripts/../../with_display.sh" "$ebrin" --scene novel --data-dir "$out/data" --script "$out/read_to_ending.script" \
    --coverage "$out/coverage.json" \
    > "$out/log.txt" 2>&1; then
  tail -n 30 "$out/log.txt"
  exit 1
fi
grep -q "text=\"~ Mio's ending" "$out/last_line.txt"
grep -q "EndingLayer" "$out/ending.txt"
echo "read to the ending in a window; screenshots in $out"
