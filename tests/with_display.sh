#!/bin/sh
# Runs a command on a virtual X display of its own and returns its status.
# Usage: with_display.sh COMMAND [ARGS...]
#
# Xvfb picks a free display itself and writes its number on a pipe once it
# takes connections, so tests started side by side never race for a display
# number, and no ready signal can be missed while the machine is busy.
set -eu
dir=$(mktemp -d "${TMPDIR:-/tmp}/with_display.XXXXXX")
xvfb=
stop() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || :
    wait "$xvfb" 2>/dev/null || :
  fi
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 130' INT TERM
mkfifo "$dir/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xvfb=$!
display=
# Xvfb closes the pipe when it writes the number, or when it dies.
read -r display <"$dir/display" || :
if [ -z "$display" ]; then
  echo "with_display: Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
