#!/usr/bin/env bash
# A sample changeover on a
# throwaway MariaDB with the demo data, through the stand-in host. Installs
# what is missing, builds, starts the server, runs, stops the server.
# Exits 0 only when the rows changed as they should.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh native db
bash scripts/build-native.sh

dir=$(mktemp -d "${TMPDIR:-/tmp}/qor-demo.XXXXXX")
cleanup() {
  bash "$root/scripts/mariadb-down.sh" "$dir" || true
  rm -rf "$dir"
}
trap cleanup EXIT
QOR_DB_WATCH_PID=$$ bash scripts/mariadb-up.sh "$dir"

client=(mariadb --no-defaults --default-character-set=utf8mb4 --socket="$dir/mysql.sock" -uroot)
"${client[@]}" -e "create database qor_demo character set utf8mb4 collate utf8mb4_unicode_ci"
"${client[@]}" qor_demo <standin/sql/schema.sql
"${client[@]}" qor_demo <standin/sql/seed.sql

driver=$(bash scripts/odbc-driver.sh)
cat >"$dir/standin.conf" <<CONF
# The demo database on the throwaway server.
connection = DRIVER=$driver;SOCKET=$dir/mysql.sock;DATABASE=qor_demo;UID=root;CHARSET=utf8mb4
database_kind = 30
CONF

"${QOR_BUILD_DIR:-$root/build}/demo/changeover/sample_changeover" --config "$dir/standin.conf" "$@"
