#!/bin/sh
# Reads the sample novel to its ending in a window, on a virtual X display,
# with a fresh data folder. Usage: read_in_window.sh EBRIN SCRIPT_DIR OUT_DIR
# A reading that has not ended in five minutes has hung: the stacks of its
# threads are printed (when gdb is there), then it is stopped and its log shown.
set -eu
ebrin=$1
scripts=$2
out=$3
rm -rf "$out"
mkdir -p "$out"
cp "$scripts/read_to_ending.script" "$out/"
sh "$scripts/../../with_display.sh" "$ebrin" --scene novel --data-dir "$out/data" \
  --script "$out/read_to_ending.script" --coverage "$out/coverage.json" > "$out/log.txt" 2>&1 &
reader=$!
waited=0
while kill -0 "$reader" 2>/dev/null && [ "$waited" -lt 300 ]; do
  sleep 1
  waited=$((waited + 1))
done
if kill -0 "$reader" 2>/dev/null; then
  echo "the reading has not ended in $waited s"
  for pid in $(pgrep -f -- "--script $out/read_to_ending.script" || :); do
    [ "$pid" = "$reader" ] || ! command -v gdb > /dev/null ||
      gdb -p "$pid" -batch -ex "thread apply all bt" 2>&1 | grep -E '^(Thread|#)' || :
  done
  pkill -KILL -f -- "--script $out/read_to_ending.script" || :
fi
status=0
wait "$reader" || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 30 "$out/log.txt"
  exit 1
fi
grep -q "text=\"~ Mio's ending" "$out/last_line.txt"
grep -q "EndingLayer" "$out/ending.txt"
echo "read to the ending in a window; screenshots in $out"
