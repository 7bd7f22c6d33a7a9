#!/usr/bin/env bash
# Load on ebrin-server from loopback with wrk: fetching a chapter of 50
# comments with 100,000 stored, on SQLite and on PostgreSQL with one and with
# two server processes, then posting from 16 concurrent clients. Prints
# requests per second and the 99th latency percentile of each run.
#
#   bench/server_load.sh [path/to/ebrin-server] [seconds per run]
#
# Starts a throwaway PostgreSQL cluster (tests/server/postgres-cluster.sh)
# and removes everything it made when it ends.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
server=${1:-$here/build/release/server/ebrin-server}
seconds=${2:-10}
[ -x "$server" ] || { echo "server_load: build ebrin-server first (./setup.sh build release)" >&2; exit 1; }
command -v wrk >/dev/null || { echo "server_load: wrk is missing (./setup.sh deps)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ebrin-load-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  "$here/tests/server/postgres-cluster.sh" stop "$work/cluster" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

"$here/tests/server/postgres-cluster.sh" start "$work/cluster" >/dev/null
socket=$(cat "$work/cluster")
psql -q "postgresql://ebrin@/postgres?host=$socket" -c "CREATE DATABASE bench"
pg="postgresql://ebrin@/bench?host=$socket"

python3 - "$work/seed.json" <<'PY'
import json, sys
comments = [{"chapter": 1, "scenario_id": 2 + i % 20, "language": "0", "body": "a comment on this chapter #%d" % i}
            for i in range(50)]
comments += [{"chapter": 2 + i % 2000, "scenario_id": 2 + i % 40, "language": "0",
              "body": "a comment in another chapter #%d" % i} for i in range(100000 - 50)]
json.dump({"comments": comments}, open(sys.argv[1], "w"))
PY

cat >"$work/fetch.lua" <<'LUA'
wrk.method = "POST"
wrk.path = "/api/comment.php"
wrk.body = "chapter=1&project_id=36"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA
# Each wrk thread posts as one reader, registered beforehand (register()).
cat >"$work/post.lua" <<'LUA'
local threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("id", threads)
end
local n = 0
function request()
  n = n + 1
  return wrk.format("POST", "/api/say.php", {["Content-Type"] = "application/x-www-form-urlencoded"},
    "body=posted+" .. n .. "&chapter=7&language=0&project_id=36&scenario_id=2&secret=load-" .. id)
end
LUA
register() {
  for i in $(seq 16); do
    curl -sf -o /dev/null "$1/api/start.php" \
      --data "kind=android&language=en&present_id=1&project_id=36&version=1&secret=load-$i"
  done
}

# Serves the database on a free port in the background; sets the variable
# named by $2 to its URL.
serve() {
  local db=$1 log=$work/server-$RANDOM.log
  "$server" --db "$db" --seed "$work/seed.json" --listen 127.0.0.1:0 --quiet --threads 16 \
    --comment-interval 0 --comments-per-hour 0 --comments-per-hour-per-client 0 \
    --registrations-per-hour-per-client 0 --max-connections-per-client 1000 >"$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 600); do
    if grep -q "listening on" "$log"; then
      printf -v "$2" '%s' "$(sed -n 's/.*listening on //p' "$log")"
      return
    fi
    sleep 0.1
  done
  echo "server_load: the server did not start:" >&2
  cat "$log" >&2
  exit 1
}

# wrk against every URL at once, the connections shared out; sums requests
# per second and takes the worst 99th percentile.
load() {
  local name=$1 script=$2 threads=$3 connections=$4
  shift 4
  local outs=() runs=() i=0
  for url in "$@"; do
    wrk -t"$threads" -c"$connections" -d"${seconds}s" --latency -s "$work/$script" "$url" >"$work/wrk-$i.txt" &
    runs+=($!)
    outs+=("$work/wrk-$i.txt")
    i=$((i + 1))
  done
  wait "${runs[@]}"
  python3 - "$name" "${outs[@]}" <<'PY'
import re, sys
rps, p99, errors = 0.0, 0.0, 0
def ms(text):
    value, unit = float(re.match(r"([\d.]+)", text).group(1)), re.search(r"(us|ms|s)$", text).group(1)
    return value / 1000 if unit == "us" else value * 1000 if unit == "s" else value
for path in sys.argv[2:]:
    out = open(path).read()
    rps += float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    p99 = max(p99, ms(re.search(r"\s99%\s+(\S+)", out).group(1)))
    m = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    errors += int(m.group(1)) if m else 0
print("%-42s %10.0f req/s   p99 %7.2f ms   non-2xx %d" % (sys.argv[1], rps, p99, errors))
PY
}

serve "$work/bench.db" sqlite
load "fetch, SQLite, 1 process" fetch.lua 4 64 "$sqlite"
serve "$pg" first
load "fetch, PostgreSQL, 1 process" fetch.lua 4 64 "$first"
serve "$pg" second
load "fetch, PostgreSQL, 2 processes" fetch.lua 2 32 "$first" "$second"
register "$sqlite"
register "$first"
load "post, SQLite, 16 clients" post.lua 16 16 "$sqlite"
load "post, PostgreSQL, 1 process, 16 clients" post.lua 16 16 "$first"
load "post, PostgreSQL, 2 processes, 16 clients" post.lua 8 8 "$first" "$second"
