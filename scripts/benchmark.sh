#!/usr/bin/env bash
# Benchmark: the new-rate procedure (both regimes) and the restore on 10^4,
# 10^5 and 10^6 sales documents, and the item change on 10^5 items, each
# through the stand-in host and as the same statements sent by the mariadb
# client; writes the figures and the machine into docs/BENCHMARKS.md. Not a
# test: scripts/test.sh does not call it.
#
#   bash scripts/benchmark.sh            (QOR_BENCH_SIZES="10000 100000" for a shorter run)
#   QOR_BENCH_RESULTS=FILE bash scripts/benchmark.sh
#                                        (only writes the page again from the saved figures of a run)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
sizes=${QOR_BENCH_SIZES:-"10000 100000 1000000"}
largest=${sizes##* }
driver=$(bash scripts/odbc-driver.sh)

if [ -n "${QOR_BENCH_RESULTS:-}" ]; then
  results=$QOR_BENCH_RESULTS
else

bash scripts/install-deps.sh native db
bash scripts/build-native.sh

dir=$(mktemp -d "${TMPDIR:-/tmp}/qor-bench.XXXXXX")
stop() { bash scripts/mariadb-down.sh "$dir" >/dev/null 2>&1 || true; rm -rf "$dir"; }
trap stop EXIT
# A buffer pool that holds the largest data set, so that every run works in memory.
QOR_DB_WATCH_PID=$$ QOR_DB_SERVER_OPTIONS="--innodb-buffer-pool-size=4G --innodb-log-file-size=1G" \
  bash scripts/mariadb-up.sh "$dir" >/dev/null
sock=$dir/mysql.sock
client() { mariadb --no-defaults --default-character-set=utf8mb4 -uroot -N -B --socket="$sock" "$@"; }
# Kept beside the page, so that it can be written again from them.
results=${TMPDIR:-/tmp}/qor-benchmark-results.tsv
: >"$results"

repeats_for() { if [ "$1" -ge 1000000 ]; then echo 3; else echo 5; fi; }
# The smaller sizes have touched the buffer pool by then: no uncounted first runs at the largest.
warmups_for() { if [ "$1" -ge 1000000 ]; then echo 0; else echo 1; fi; }

bench() { # source label procedure repeats [extra options]
  local source=$1 label=$2 procedure=$3 repeats=$4
  shift 4
  local started=$SECONDS
  ./build/tools/benchmark_changeover --driver "$driver" --socket "$sock" --schema "$root/standin/sql/schema.sql" \
    --source "$source" --procedure "$procedure" --label "$label" --repeats "$repeats" \
    --warmups "$(warmups_for "${label%%[ ,]*}")" "$@" 2>/dev/null >>"$results"
  echo "   $procedure on $label: $((SECONDS - started)) s (with the resets)"
}

for size in $sizes; do
  db=qor_gen_$size
  started=$SECONDS
  client -e "create database $db character set utf8mb4 collate utf8mb4_unicode_ci"
  client "$db" <standin/sql/schema.sql
  { echo "set @docs = $size; set @items = 100000;"; cat scripts/benchmark/generate.sql; } | client "$db"
  echo "== $size sales documents generated in $((SECONDS - started)) s"
  bench "$db" "$size" transfer "$(repeats_for "$size")"
  bench "$db" "$size" restore "$(repeats_for "$size")"
  if [ "$size" = "${sizes%% *}" ]; then bench "$db" "100000 items" items 5; fi
  if [ "$size" = "$largest" ] && [ "${QOR_BENCH_INDEXES:-1}" = 1 ]; then
    bench "$db" "$size, indexed" transfer "$(repeats_for "$size")" --indexes
    bench "$db" "$size, indexed" restore "$(repeats_for "$size")" --indexes
    bench "$db" "100000 items, indexed" items 5 --indexes
  fi
  if [ "$size" != "${sizes%% *}" ]; then client -e "drop database $db"; fi
done
fi

version=$(PATH="$PATH:/usr/sbin" mariadbd --version | sed 's/.*Ver \([^ ]*\).*/\1/')
cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
memory=$(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
out=docs/BENCHMARKS.md
mkdir -p docs
{
  echo "# Benchmarks"
  echo
  echo "Written by \`scripts/benchmark.sh\` on $(date -u +%Y-%m-%d). Machine: $(nproc) processors ($cpu), $memory of"
  echo "memory, MariaDB $version (Oracle mode, buffer pool 4 GiB, durable commits), driver $driver."
  echo "Each figure is the median of 5 runs (3 at 10^6), each on a fresh copy of the generated rows."
  echo
  echo "Each procedure runs twice over on the same rows: through the stand-in host (the engine call in"
  echo "the unit of work plus the commit, as the dialogs run it) and as the same statements, recorded"
  echo "from the engine and sent by the \`mariadb\` client in one transaction with the rates as"
  echo "literals. Both sides are timed alike, by the server's clock, from just before the first"
  echo "statement to just after the commit."
  echo "Ratio = stand-in / client. Statements and round trips are those of the timed part: the stand-in"
  echo "prepares and then executes each rate update and ends the unit with the commit and the return"
  echo "to autocommit; the client sends each statement once and then the commit. Peak memory is the"
  echo "maximum resident set of the benchmark process (stand-in and engine) and of the client processes."
  echo "\"Same rows\": both runs left the same CHECKSUM TABLE of every table."
  echo
  echo "Data: per N sales documents, N history rows, N/2 purchase documents, N/10 invoice preparations,"
  echo "N/100 (at least 1000) customers and suppliers, 64 document types, 1500 posting-model accounts;"
  echo "the item change works on 100000 items in groups of 100 and selects half of them by a statement."
  if [ -n "${QOR_BENCH_NOTE:-}" ]; then echo; echo "$QOR_BENCH_NOTE"; fi
  echo
  echo "| procedure | size | stand-in ms | client ms | ratio | statements | round trips (stand-in / client) | peak kB (process / client) | same rows |"
  echo "|---|---|---:|---:|---:|---:|---|---|---|"
  awk -F'\t' '$1 == "RESULT" {
      name = $2 == "transfer" ? "new rates, both regimes" : ($2 == "restore" ? "restore 5,0,0,10" : "item change 1 -> 3")
      printf "| %s | %s | %.1f | %.1f | %.3f | %d | %d / %d | %d / %d | %s |\n", name, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12
    }' "$results"
  echo
  echo "## Indexes, as advice to the host's database administrator"
  echo
  echo "The add-in changes no schema. The statements' conditions are served by indexes on"
  echo "DocHdSal(TaxCat) and HistDocHdSal(DocumentAA), which the host's schema here already has (the"
  echo "history update looks up each history row's document by its key), and would be served by"
  echo "DocHdPur(TaxCat), InvPrC(TaxCat), APMdlAcs(TaxCategory) and material(vatctgr), which it has not:"
  echo "without them those updates read the whole table. The \"indexed\" rows add these four. The item"
  echo 'change'"'"'s own cost is its `aa in (... union ...)` subquery, evaluated per candidate item.'
  echo
  echo "## The slowest statements at the largest size (stand-in, median ms, rows changed)"
  echo
  echo "| procedure | size | ms | rows | statement |"
  echo "|---|---|---:|---:|---|"
  awk -F'\t' -v big="$largest" '$1 == "STATEMENT" && ($3 == big || $3 == big ", indexed" || $2 == "items") && $4 >= 1 {
      sql = $6; if (length(sql) > 110) sql = substr(sql, 1, 107) "..."
      printf "| %s | %s | %.1f | %d | `%s` |\n", $2, $3, $4, $5, sql
    }' "$results"
} >"$out"
cat "$out"
