#!/usr/bin/env bash
# Stops the throwaway MariaDB server that scripts/mariadb-up.sh DIR started,
# by its own process id, and waits until it has gone. Does nothing when no
# server of DIR runs.
set -uo pipefail
dir=${1:?usage: mariadb-down.sh DIR}
pidfile="$dir/mariadbd.pid"
[ -f "$pidfile" ] || exit 0
pid=$(cat "$pidfile")
if kill -0 "$pid" 2>/dev/null; then
  kill -TERM "$pid" 2>/dev/null
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "mariadb-down: server $pid did not stop in 30 seconds; killing it" >&2
    kill -KILL "$pid" 2>/dev/null
  fi
fi
rm -f "$pidfile"
