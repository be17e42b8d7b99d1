#!/usr/bin/env bash
# The companion's JSON reader: a snapshot of 10^5 and 10^6 rows written and
# read back by the pull reader, and 10^5 journal lines read into trees, each
# with its time, its rate and the process's peak memory. Not a test: it
# prints figures and judges none.
#
#   bash bench/json_reading.sh          (QOR_BENCH_SIZES="100000" for a shorter run)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target json_reading -j4 >/dev/null
bin=$root/build/bench/json_reading
peak=$(mktemp)
trap 'rm -f "$peak"' EXIT
for rows in ${QOR_BENCH_SIZES:-100000 1000000}; do
  echo "rows: $rows"
  /usr/bin/time -f '%M' -o "$peak" "$bin" "$rows" snapshot
  echo "  peak memory: $(($(tail -n1 "$peak") / 1024)) MB (the books in memory, the text, and what was read back)"
done
/usr/bin/time -f '%M' -o "$peak" "$bin" 100000 journal
echo "  peak memory: $(($(tail -n1 "$peak") / 1024)) MB"
