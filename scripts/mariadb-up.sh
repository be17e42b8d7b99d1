#!/usr/bin/env bash
# Starts a throwaway MariaDB server in DIR: a fresh data directory, a Unix
# socket DIR/mysql.sock, no TCP port, Oracle mode and case-insensitive table
# names as on the host's servers. Writes DIR/mariadbd.pid; stop it with
# scripts/mariadb-down.sh DIR. With QOR_DB_WATCH_PID set, a watcher stops the
# server as soon as that process has ended, however it ended. Options in
# QOR_DB_SERVER_OPTIONS go to the server as well (the benchmark's buffer pool).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?usage: mariadb-up.sh DIR}
bash "$root/scripts/install-deps.sh" db

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
data="$dir/data"
sock="$dir/mysql.sock"
pidfile="$dir/mariadbd.pid"
log="$dir/mariadbd.log"

# The server binaries live in sbin, which a non-login shell may not have on its PATH.
export PATH="$PATH:/usr/sbin:/sbin"

if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then
  echo "mariadb-up: a server already runs in $dir (pid $(cat "$pidfile"))" >&2
  exit 1
fi
rm -rf "$data"
mkdir -p "$data"
mariadb-install-db --no-defaults --datadir="$data" --auth-root-authentication-method=normal \
  --skip-test-db --user=root >"$dir/install-db.log" 2>&1 || {
  cat "$dir/install-db.log" >&2
  exit 1
}

mariadbd --no-defaults --datadir="$data" --socket="$sock" --skip-networking --user=root \
  --lower-case-table-names=1 --sql-mode=ORACLE --character-set-server=utf8mb4 \
  --collation-server=utf8mb4_unicode_ci --pid-file="$dir/mariadbd.server.pid" \
  --log-error="$log" ${QOR_DB_SERVER_OPTIONS:-} </dev/null >/dev/null 2>&1 &
pid=$!
echo "$pid" >"$pidfile"

for _ in $(seq 1 300); do
  if mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1; then
    if [ -n "${QOR_DB_WATCH_PID:-}" ]; then
      # Detached from our own standard streams, so that a caller reading them is not held up.
      nohup bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done; bash "$2" "$3"' \
        mariadb-watch "$QOR_DB_WATCH_PID" "$root/scripts/mariadb-down.sh" "$dir" \
        </dev/null >/dev/null 2>&1 &
    fi
    echo "mariadb-up: server $pid answers on $sock"
    exit 0
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "mariadb-up: the server ended during its start; its log:" >&2
    cat "$log" >&2 || true
    rm -f "$pidfile"
    exit 1
  fi
  sleep 0.1
done
echo "mariadb-up: the server did not answer in 30 seconds; stopping it" >&2
bash "$root/scripts/mariadb-down.sh" "$dir" || true
exit 1
