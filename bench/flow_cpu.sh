#!/usr/bin/env bash
# The reader's CPU at a line while other readers' comments flow over it, in a
# window on a private Xvfb: each run starts the reader straight into the
# reading scene with a fresh HOME, waits until the first comment flows, then
# counts the CPU time of the reader (all its threads) and of the X server over
# a window of SECONDS, in % of one core.
#
#   bench/flow_cpu.sh [-n RUNS] [-s SECONDS] [-g WxH] [path/to/ebrin] [-- ebrin options]
#
# -g sets the frame size (--size, default the reader's 1136x640). Prints one
# line per run (run ebrin_cpu_pct xserver_cpu_pct), then the medians. Needs
# xvfb and x11-utils.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=5 seconds=10 size= ebrin= extra=()
while (($#)); do
  case $1 in
    -n) runs=$2; shift 2 ;;
    -s) seconds=$2; shift 2 ;;
    -g) size=$2; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed 's/^# \{0,1\}//; $d'; exit 0 ;;
    --) shift; extra=("$@"); break ;;
    *) ebrin=$1; shift ;;
  esac
done
ebrin=${ebrin:-$here/build/release/app/ebrin}
[ -x "$ebrin" ] || { echo "flow_cpu: build the reader first (./setup.sh build release)" >&2; exit 1; }
[ -z "$size" ] || extra+=(--size "$size")

work=$(mktemp -d "${TMPDIR:-/tmp}/ebrin-flow-XXXXXX")
xpid= rpid=
cleanup() {
  if [ -n "$rpid" ]; then kill "$rpid" 2>/dev/null || true; wait "$rpid" 2>/dev/null || true; fi
  if [ -n "$xpid" ]; then kill "$xpid" 2>/dev/null || true; wait "$xpid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1920x1080x24 -br -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 100); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

echo "# run ebrin_cpu_pct xserver_cpu_pct"
for r in $(seq "$runs"); do
  home=$work/home-$r
  mkdir -p "$home"
  HOME=$home DISPLAY=$display SDL_AUDIODRIVER=dummy "$ebrin" --scene novel --log-level debug \
    "${extra[@]}" >"$work/run-$r.log" 2>&1 &
  rpid=$!
  for _ in $(seq 600); do grep -q "comment: " "$work/run-$r.log" && break; sleep 0.05; done
  grep -q "comment: " "$work/run-$r.log" || { tail -n 20 "$work/run-$r.log" >&2; echo "flow_cpu: no comment flowed" >&2; exit 1; }
  sleep 1
  hz=$(getconf CLK_TCK)
  e0=$(ticks "$rpid") x0=$(ticks "$xpid") t0=$(date +%s.%N)
  sleep "$seconds"
  e1=$(ticks "$rpid") x1=$(ticks "$xpid") t1=$(date +%s.%N)
  kill "$rpid"; wait "$rpid" 2>/dev/null || true; rpid=
  echo "$r $(echo "$e0 $e1 $x0 $x1 $t0 $t1 $hz" | awk '{s = ($6 - $5) * $7 / 100; printf "%.1f %.1f", ($2 - $1) / s, ($4 - $3) / s}')"
done | tee "$work/runs.txt"
median() { grep -v '^#' "$work/runs.txt" | awk -v c="$1" '{print $c}' | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
echo "# median ebrin_cpu_pct $(median 2) xserver_cpu_pct $(median 3) ($runs runs)"
