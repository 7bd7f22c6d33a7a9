#!/usr/bin/env bash
# The reader's start-up as a person meets it, in a window on a private Xvfb,
# with the window-bench tool (../shared/tools/window-bench, or $WINDOW_BENCH):
#
#   first launch   a fresh HOME each run (a new key, new databases), up to the
#                  title with its login roulette
#   second launch  a data folder where the reader started once before (the
#                  roulette spun, a name given, a few lines read), up to the
#                  title's "next" arrow; then a click, which opens the reading
#                  scene at the saved line
#   at rest        the second launch again, its idle CPU taken only once the
#                  screen has not changed for 5 s (the title with its arrow;
#                  the line once its comments have flowed past)
#   reading first  a first launch straight into the reading scene (--scene
#                  novel): the start-up without the title's own half-second
#                  wait before its first picture
#
# and, with --peer, the peer of the same tool (its series A), then the ratios
# of ours to the peer's.
#
#   bench/startup.sh [-n RUNS] [--peer] [path/to/ebrin]
#
# Each series prints the tool's lines (mapped_s first_frame_s rss_kb
# idle_cpu_pct ... threads; medians last). Needs xvfb x11-utils xdotool
# imagemagick python3; for --peer, what the tool's README names (run as root:
# the peer runs as uid 65534).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=5 peer=0 ebrin=
while (($#)); do
  case $1 in
    -n) runs=$2; shift 2 ;;
    --peer) peer=1; shift ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed 's/^# \{0,1\}//; $d'; exit 0 ;;
    *) ebrin=$1; shift ;;
  esac
done
ebrin=${ebrin:-$here/build/release/app/ebrin}
[ -x "$ebrin" ] || { echo "startup: build the reader first (./setup.sh build release)" >&2; exit 1; }
tool=${WINDOW_BENCH:-}
for candidate in "$here/../shared/tools/window-bench" "$here/../../shared/tools/window-bench"; do
  [ -n "$tool" ] || [ ! -x "$candidate/measure-window-app.sh" ] || tool=$candidate
done
[ -n "$tool" ] || { echo "startup: no window-bench tool; set WINDOW_BENCH" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ebrin-startup-XXXXXX")
chmod 711 "$work"
xpid=
cleanup() {
  if [ -n "$xpid" ]; then kill "$xpid" 2>/dev/null || true; wait "$xpid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
# The tool writes beside itself (the peer's menu picture): a copy of it does.
cp -r "$tool" "$work/tool"
chmod -R u+w "$work/tool"
measure=$work/tool/measure-window-app.sh
click='mousemove --window %W 500 300 sleep 0.3 click 1'

# The reader who has been here once: its first start played on the virtual clock.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$ebrin" --headless --data-dir "$work/resume" \
  --script "$here/bench/startup_first_start.script" >"$work/first_start.log" 2>&1 ||
  { tail -n 20 "$work/first_start.log" >&2; echo "startup: the first start did not play through" >&2; exit 1; }

echo "## ebrin, first launch (fresh HOME)"
"$measure" -d 78 -n "$runs" -i 10 -- "$ebrin" | tee "$work/first.txt"
echo "## ebrin, second launch (the same reader), then a click to the saved line"
"$measure" -d 78 -n "$runs" -i 10 -x "$click" -- "$ebrin" --data-dir "$work/resume" | tee "$work/second.txt"

echo "## ebrin, second launch at rest (idle CPU once the screen is still for 5 s)"
Xvfb :80 -screen 0 1920x1080x24 -br -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 100); do DISPLAY=:80 xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
echo "# run mapped_s first_frame_s rss_kb idle_cpu_pct settled_s vmrss_kb pss_kb scene_cpu_pct procs threads load1 xserver_cpu_pct"
for r in $(seq "$runs"); do
  echo "$r $(DISPLAY=:80 python3 "$work/tool/window_probe.py" --settle 5 --idle 10 --input "$click" \
    --xserver-pid "$xpid" -- "$ebrin" --data-dir "$work/resume")"
done | tee "$work/rest.txt"
kill "$xpid"; wait "$xpid" 2>/dev/null || true; xpid=

echo "## ebrin, first launch straight into the reading scene"
"$measure" -d 78 -n "$runs" -i 10 -- "$ebrin" --scene novel | tee "$work/reading.txt"

if ((peer)); then
  echo "## peer (series A of the tool)"
  peer_run=$(ls "$work"/tool/run-*-peer.sh)
  (cd "$work/tool" && RUNS=$runs DISPLAY_NUM=79 "$peer_run" A) | tee "$work/peer.txt"
fi

python3 - "$work" "$peer" <<'EOF'
import os, statistics, sys
work, peer = sys.argv[1], sys.argv[2] == "1"
cols = "run mapped_s first_frame_s rss_kb idle_cpu_pct settled_s vmrss_kb pss_kb scene_cpu_pct procs threads load1 xserver_cpu_pct".split()
def medians(name):
    rows = [l.split() for l in open(os.path.join(work, name)) if l[:1].isdigit()]
    out = {}
    for i, c in enumerate(cols[1:], 1):
        v = [float(r[i]) for r in rows if len(r) > i and r[i] != "-"]
        out[c] = statistics.median(v) if v else None
    return out
def fmt(v, unit):
    if v is None: return "-"
    return {"s": "%.3f s" % v, "mib": "%.0f MiB" % (v / 1024), "pct": "%.1f %%" % v, "n": "%d" % v}[unit]
series = [("ebrin, first launch", medians("first.txt")), ("ebrin, second launch", medians("second.txt")),
          ("ebrin, second launch at rest", medians("rest.txt")),
          ("ebrin, reading scene first", medians("reading.txt"))]
if peer:
    series.append(("peer", medians("peer.txt")))
print("\n| medians of %s | window mapped | first frame | peak RSS | idle CPU, first screen | idle CPU, after the click | threads |" % "runs")
print("|---|---|---|---|---|---|---|")
for name, m in series:
    print("| %s | %s | %s | %s | %s | %s | %s |" % (name, fmt(m["mapped_s"], "s"), fmt(m["first_frame_s"], "s"),
          fmt(m["rss_kb"], "mib"), fmt(m["idle_cpu_pct"], "pct"), fmt(m["scene_cpu_pct"], "pct"), fmt(m["threads"], "n")))
if peer:
    p = series[-1][1]
    for name, m in series[:2] + series[3:4]:
        print("%s / peer: first frame %.2f, peak RSS %.2f" % (name, m["first_frame_s"] / p["first_frame_s"],
              m["rss_kb"] / p["rss_kb"]))
EOF
