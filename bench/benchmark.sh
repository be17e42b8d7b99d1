#!/usr/bin/env bash
# Benchmark: the new-rate procedure (both regimes) and the restore on 10^4,
# 10^5 and 10^6 sales documents, and the item change on 10^5 items, each
# through the stand-in host and as the same statements sent by the mariadb
# client; writes the figures and the machine into docs/BENCHMARKS.md. Not a
# test: scripts/test.sh does not call it. Progress, with the time of day and
# of each step, goes to the error stream.
#
#   bash bench/benchmark.sh            (QOR_BENCH_SIZES="10000 100000" for a shorter run)
#   bash bench/benchmark.sh [--sizes N,N...] [--cycles N] [--parts all|safety] [--max-memory MB]
#                           [--procedures transfer,restore] [--write-page]
#       --sizes       the sizes in sales documents, at most 10^8 (default 10000,100000,1000000);
#                     a run of sizes given so prints its page and leaves docs/BENCHMARKS.md as it
#                     is, unless --write-page, so that a run of one size does not drop the others
#       --cycles      the safety net's cycles at each size (default 3, 1 from 10^6 on)
#       --parts       as QOR_BENCH_PARTS below
#       --procedures  the procedures that the safety net runs its cycles around (default both)
#       --max-memory  a qorvat process past this resident memory is stopped, and its figures are
#                     where it was stopped (default 16384), as is one that leaves the machine less
#                     than 2 GB
#   QOR_BENCH_RESULTS=FILE [QOR_BENCH_SAFETY_RESULTS=FILE] bash bench/benchmark.sh
#                                        (only writes the page again from the saved figures of a run;
#                                        with --parts safety, QOR_BENCH_SAFETY_RESULTS alone, which
#                                        may join the files of runs at different sizes)
#   QOR_BENCH_PARTS=safety bash bench/benchmark.sh
#                                        (only the safety net's costs: snapshot, check and undo
#                                        around one run, bench/safety_net.sh; its section of the
#                                        page is written anew and the rest of the page kept)
#   bash bench/safety_net.sh --sizes 10000000 --cycles 1
#                                        (the same, at one size, in one cycle)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
sizes=${QOR_BENCH_SIZES:-"10000 100000 1000000"}
parts=${QOR_BENCH_PARTS:-all}
cycles=
safety_procedures="transfer restore"
write_page=yes
usage() { sed -n '/^#   bash bench\/benchmark.sh \[/,/^#   QOR_BENCH_RESULTS/p' "$0" | sed '$d; s/^#//' >&2; exit 2; }
while [ $# -gt 0 ]; do
  case $1 in
    --sizes) [ $# -ge 2 ] || usage; sizes=${2//,/ } write_page=${write_page/yes/given}; shift 2 ;;
    --cycles) [ $# -ge 2 ] || usage; cycles=$2; shift 2 ;;
    --parts) [ $# -ge 2 ] || usage; parts=$2; shift 2 ;;
    --procedures) [ $# -ge 2 ] || usage; safety_procedures=${2//,/ }; shift 2 ;;
    --max-memory)
      case ${2:-} in '' | *[!0-9]*) usage ;; esac
      safety_max_memory_kb=$(($2 * 1024))
      shift 2
      ;;
    --write-page) write_page=forced; shift ;;
    *) usage ;;
  esac
done
[ "$write_page" = given ] && write_page=no
for size in $sizes; do
  case $size in '' | *[!0-9]*) echo "--sizes takes numbers of documents: $size" >&2; exit 2 ;; esac
  [ "$size" -le 100000000 ] || { echo "--sizes: at most 100000000 documents" >&2; exit 2; }
done
case $cycles in '' | [1-9] | [1-9]*[0-9]) ;; *) echo "--cycles takes a number of cycles: $cycles" >&2; exit 2 ;; esac
for procedure in $safety_procedures; do
  case $procedure in transfer | restore) ;; *) echo "--procedures takes transfer and restore: $procedure" >&2; exit 2 ;; esac
done
largest=${sizes##* }
driver=$(bash scripts/odbc-driver.sh)

# Each run on a fresh copy of the rows; more of them where a run is short, since on a
# shared machine a short run is the more at the mercy of what else the machine does.
items_repeats=11
repeats_for() { if [ "$1" -ge 1000000 ]; then echo 3; elif [ "$1" -ge 100000 ]; then echo 11; else echo 25; fi; }
# Each cycle of the safety net runs qorvat four times and leaves the rows as they were.
safety_repeats_for() {
  if [ -n "$cycles" ]; then echo "$cycles"; elif [ "$1" -ge 1000000 ]; then echo 1; else echo 3; fi
}
case $parts in all | safety) ;; *) echo "QOR_BENCH_PARTS is all or safety" >&2; exit 2 ;; esac
source "$root/bench/generate.sh"
source "$root/bench/safety_net.sh"

if [ -n "${QOR_BENCH_RESULTS:-}" ] || { [ "$parts" = safety ] && [ -n "${QOR_BENCH_SAFETY_RESULTS:-}" ]; }; then
  results=${QOR_BENCH_RESULTS:-}
  safety_results=${QOR_BENCH_SAFETY_RESULTS:-}
else

bash scripts/install-deps.sh native db
bash scripts/build-native.sh

dir=$(mktemp -d "${TMPDIR:-/tmp}/qor-bench.XXXXXX")
stop() { bash scripts/mariadb-down.sh "$dir" >/dev/null 2>&1 || true; rm -rf "$dir"; }
trap stop EXIT
# A buffer pool that holds the largest data set, so that every run works in memory, and a
# redo log that holds the largest run's changes between two checkpoints; the performance
# schema keeps each connection's statements, so that the time a side spends between them
# can be told from the time the server spends in them.
buffer_pool=4G redo_log=1G
if [ "$largest" -ge 10000000 ]; then buffer_pool=6G redo_log=4G; fi
QOR_DB_WATCH_PID=$$ QOR_DB_SERVER_OPTIONS="--innodb-buffer-pool-size=$buffer_pool --innodb-log-file-size=$redo_log \
  --performance-schema=ON --performance-schema-consumer-events-statements-current=ON \
  --performance-schema-consumer-events-statements-history-long=ON" \
  bash scripts/mariadb-up.sh "$dir" >/dev/null
sock=$dir/mysql.sock
client() { mariadb --no-defaults --default-character-set=utf8mb4 -uroot -N -B --socket="$sock" "$@"; }
# Kept beside the page, so that it can be written again from them; a run of sizes given
# keeps its own, so that runs at different sizes can be joined into one page.
kept_as=
[ "$write_page" = yes ] || kept_as=-${sizes// /-}
results=${TMPDIR:-/tmp}/qor-benchmark-results$kept_as.tsv
: >"$results"
safety_results=${TMPDIR:-/tmp}/qor-benchmark-safety$kept_as.tsv
: >"$safety_results"

# The smaller sizes have touched the buffer pool by then: no uncounted first runs at the largest.
warmups_for() { if [ "$1" -ge 1000000 ]; then echo 0; else echo 1; fi; }

generated() {  # DATABASE SIZE
  local started=$SECONDS
  generate_company "$1" "$2"
  echo "== $(bench_clock) $2 sales documents generated in $((SECONDS - started)) s" >&2
}

# The procedures' cycles; a cycle that could not put the rows back leaves the next one a
# database generated anew.
safety_cycles() {  # DATABASE SIZE
  local procedure last=${safety_procedures##* }
  for procedure in $safety_procedures; do
    safety_cycle "$1" "$2" "$procedure" "$(safety_repeats_for "$2")" && continue
    [ "$procedure" = "$last" ] && break
    echo "   $(bench_clock) the rows of $2 are not as generated: generating them anew" >&2
    client -e "drop database $1"
    generated "$1" "$2"
  done
}

bench() { # source label procedure repeats [extra options]
  local source=$1 label=$2 procedure=$3 repeats=$4
  shift 4
  local started=$SECONDS
  ./build/bench/benchmark_changeover --driver "$driver" --socket "$sock" --schema "$root/standin/sql/schema.sql" \
    --source "$source" --procedure "$procedure" --label "$label" --repeats "$repeats" \
    --warmups "$(warmups_for "${label%%[ ,]*}")" "$@" 2>/dev/null >>"$results"
  echo "   $(bench_clock) $procedure on $label: $((SECONDS - started)) s (with the resets)" >&2
}

for size in $sizes; do
  db=qor_gen_$size
  generated "$db" "$size"
  if [ "$parts" = safety ]; then
    safety_cycles "$db" "$size"
    client -e "drop database $db"
    continue
  fi
  bench "$db" "$size" transfer "$(repeats_for "$size")"
  # What the machine's noise alone makes of two equal sides, at the sizes it matters most.
  if [ "$size" -lt 1000000 ]; then
    bench "$db" "$size, client against itself" transfer "$(repeats_for "$size")" --client-both-sides
  fi
  bench "$db" "$size" restore "$(repeats_for "$size")"
  if [ "$size" = "${sizes%% *}" ]; then bench "$db" "100000 items" items "$items_repeats"; fi
  if [ "$size" = "$largest" ] && [ "${QOR_BENCH_INDEXES:-1}" = 1 ]; then
    bench "$db" "$size, indexed" transfer "$(repeats_for "$size")" --indexes
    bench "$db" "$size, indexed" restore "$(repeats_for "$size")" --indexes
    bench "$db" "100000 items, indexed" items "$items_repeats" --indexes
  fi
  # On the rows as generated: the runs above each worked on a copy of them.
  safety_cycles "$db" "$size"
  if [ "$size" != "${sizes%% *}" ]; then client -e "drop database $db"; fi
done
fi

out=docs/BENCHMARKS.md
if [ "$write_page" = no ]; then
  # Printed only: the page keeps the figures of the sizes that this run did not measure.
  page=$(mktemp)
  if [ -f "$out" ]; then cp "$out" "$page"; fi
  out=$page
fi
finish_page() { cat "$out"; if [ "$write_page" = no ]; then rm -f "$out"; fi; }
if [ -n "${safety_results:-}" ]; then echo "The safety net's figures are kept in $safety_results" >&2; fi
if [ "$parts" = safety ]; then
  # The rest of the page stays as the last full run wrote it.
  kept=$(mktemp)
  # Up to the section, without the blank lines before it.
  if [ -f "$out" ]; then
    awk '/^## The safety net/ { exit } /^$/ { blank++; next } { while (blank) { print ""; blank-- } print }' "$out" >"$kept"
  fi
  { cat "$kept"; echo; safety_section; } >"$out"
  rm -f "$kept"
  finish_page
  exit 0
fi

version=$(PATH="$PATH:/usr/sbin" mariadbd --version | sed 's/.*Ver \([^ ]*\).*/\1/')
cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
memory=$(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
mkdir -p docs
{
  echo "# Benchmarks"
  echo
  echo "Written by \`bench/benchmark.sh\` on $(date -u +%Y-%m-%d). Machine: $(nproc) processors as the system counts them ($cpu), $memory of"
  echo "memory, MariaDB $version (Oracle mode, buffer pool 4 GiB, durable commits), driver $driver."
  echo "Each procedure runs $(repeats_for 10000) times over at 10^4, $(repeats_for 100000) at 10^5 and $(repeats_for 1000000) at 10^6 (the item change $items_repeats times), each time on a fresh copy of the"
  echo "generated rows, once through each side, the two sides taking turns at going first."
  echo
  echo "The sides: the stand-in host (the engine call in the unit of work plus the commit, as the dialogs"
  echo "run it) and the same statements, recorded from the engine and sent by the \`mariadb\` client in"
  echo "one transaction with the rates as literals. Both are timed alike, by the server's clock, from just"
  echo "before the first statement to just after the commit, with the server at rest when a run begins"
  echo "(every dirty page written and the purge caught up)."
  echo
  echo "- best / median: the fastest and the median run of a side. Other work on the machine only ever"
  echo "  adds to a run, so the best is the nearest to the statements' own cost and the median shows what"
  echo "  the machine added. Ratio = stand-in / client, of the bests and of the medians."
  echo "- \"client against itself\": the client on both sides, timed the same way: the ratios that the"
  echo "  machine's noise alone gives two equal sides."
  echo "- between statements: the median time of a run spent outside the statements, that is the run's"
  echo "  time less what the server's performance schema counts inside this connection's statements: the"
  echo "  round trips and whatever the side does between two statements. This is the stand-in's own cost;"
  echo "  \"own cost\" is what the stand-in spends there beyond the client, as a share of the client's best run."
  echo "- server row operations: the rows the server read, wrote, changed and deleted for the side's"
  echo "  connection in a run, by its own counters (Handler_read_*, Handler_write, Handler_update,"
  echo "  Handler_delete); one number when every run of the side did the same. Equal numbers on both sides"
  echo "  mean that the server did the same work for both, however fast the machine was at the time."
  echo "- statements and round trips are those of the timed part: the stand-in sends each rate update with"
  echo "  its value in one exchange, and ends the unit with the commit and the return to autocommit; the"
  echo "  client sends each statement once and then the commit."
  echo "- peak memory is the maximum resident set of the benchmark process (stand-in and engine) and of the"
  echo "  client processes; \"same rows\": both sides left the same CHECKSUM TABLE of every table."
  echo
  echo "Data: per N sales documents, N history rows, N/2 purchase documents, N/10 invoice preparations,"
  echo "N/100 (at least 1000) customers and suppliers, 64 document types, 1500 posting-model accounts;"
  echo "the item change works on 100000 items in groups of 100 and selects half of them by a statement."
  if [ -n "${QOR_BENCH_NOTE:-}" ]; then echo; echo "$QOR_BENCH_NOTE"; fi
  echo
  echo "| procedure | size | stand-in ms, best / median | client ms, best / median | ratio, best / median | between statements ms (stand-in / client) | own cost | server row operations (stand-in / client) | statements | round trips (stand-in / client) | peak kB (process / client) | same rows |"
  echo "|---|---|---:|---:|---:|---:|---:|---|---:|---|---|---|"
  awk -F'\t' '$1 == "RESULT" {
      name = $2 == "transfer" ? "new rates, both regimes" : ($2 == "restore" ? "restore 5,0,0,10" : "item change 1 -> 3")
      between = $16 == "-" ? "-" : sprintf("%.1f / %.1f", $16, $17)
      own = $16 == "-" ? "-" : sprintf("%+.2f %%", ($16 - $17) / $5 * 100)
      printf "| %s | %s | %.1f / %.1f | %.1f / %.1f | %.3f / %.3f | %s | %s | %s / %s | %d | %d / %d | %d / %d | %s |\n",
        name, $3, $4, $7, $5, $8, $6, $9, between, own, $18, $19, $10, $11, $12, $13, $14, $15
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
  if [ -n "$safety_results" ] && [ -s "$safety_results" ]; then echo; safety_section; fi
} >"$out"
finish_page
