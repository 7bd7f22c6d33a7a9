#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the server's tests: a fresh cluster in a
# temporary folder, listening only on a socket in that folder, run as an
# unprivileged user (nobody, when started as root: PostgreSQL refuses root).
#
#   postgres-cluster.sh start STATE   make and start one; STATE records its folder
#   postgres-cluster.sh stop STATE    stop it and remove its folder
#
# Fails with the server's own words when the cluster cannot be started.
set -euo pipefail

command=${1:-}
state=${2:-}
if [ -z "$command" ] || [ -z "$state" ]; then
  echo "usage: $0 start|stop STATE-FILE" >&2
  exit 2
fi
state=$(realpath -m "$state")

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

bin_dir() {
  local dir
  dir=$(pg_config --bindir 2>/dev/null || true)
  if [ ! -x "$dir/initdb" ]; then
    dir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  fi
  if [ -z "$dir" ] || [ ! -x "$dir/initdb" ]; then
    echo "postgres-cluster: PostgreSQL's server programs (initdb, pg_ctl) are missing; install Debian's postgresql package (./setup.sh deps)" >&2
    exit 1
  fi
  echo "$dir"
}

stop_recorded() {
  [ -f "$state" ] || return 0
  local dir
  dir=$(cat "$state")
  rm -f "$state"
  [ -n "$dir" ] && [ -d "$dir" ] || return 0
  if [ -f "$dir/data/postmaster.pid" ]; then
    (cd / && as_owner "$(bin_dir)/pg_ctl" -D "$dir/data" -m fast -w -t 30 stop >/dev/null) || true
  fi
  rm -rf "$dir"
}

case "$command" in
  start)
    stop_recorded
    bin=$(bin_dir)
    dir=$(mktemp -d "${TMPDIR:-/tmp}/ebrin-pg-XXXXXX")
    if [ "$(id -u)" -eq 0 ]; then
      chown nobody: "$dir"
    fi
    cd /
    if ! as_owner "$bin/initdb" -D "$dir/data" -U ebrin --auth=trust -E UTF8 --locale=C.UTF-8 --no-sync \
        >"$dir/initdb.log" 2>&1; then
      echo "postgres-cluster: initdb failed:" >&2
      cat "$dir/initdb.log" >&2
      rm -rf "$dir"
      exit 1
    fi
    # Durability is of no use to a cluster that is thrown away.
    if ! as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=400" \
        start >/dev/null; then
      echo "postgres-cluster: PostgreSQL did not start:" >&2
      cat "$dir/server.log" >&2
      rm -rf "$dir"
      exit 1
    fi
    mkdir -p "$(dirname "$state")"
    echo "$dir" >"$state"
    echo "postgres-cluster: PostgreSQL is running on the socket in $dir"
    ;;
  stop)
    stop_recorded
    echo "postgres-cluster: stopped"
    ;;
  *)
    echo "usage: $0 start|stop STATE-FILE" >&2
    exit 2
    ;;
esac
