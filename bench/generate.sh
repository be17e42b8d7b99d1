# The generated company database of the benchmarks, sourced by
# bench/benchmark.sh, which defines client (the mariadb client on its
# server). The documents go in blocks of 2^20, each statement its own
# transaction, with the time of each block on the error stream, so that a
# company of 10^7 documents neither holds one transaction of tens of millions
# of rows nor leaves a long run silent.
#
#   generate_company DATABASE DOCUMENTS   (with 100000 items)

generate_block_size=1048576

bench_clock() { date -u +%H:%M:%S; }

generate_company() {  # DATABASE DOCUMENTS
  local db=$1 docs=$2 items=100000
  # qor_numbers holds one block: the customers, suppliers and items are read from it whole.
  if [ $((docs / 100)) -gt "$generate_block_size" ] || [ "$items" -gt "$generate_block_size" ]; then
    echo "generate: at most $((generate_block_size * 100)) documents" >&2
    return 2
  fi
  local started=$SECONDS first blocks=$(((docs + generate_block_size - 1) / generate_block_size))
  client -e "create database $db character set utf8mb4 collate utf8mb4_unicode_ci"
  client "$db" <"$root/standin/sql/schema.sql"
  { echo "set @docs = $docs; set @items = $items;"; cat "$root/bench/generate.sql"; } | client "$db"
  for ((first = 0; first < docs; first += generate_block_size)); do
    { echo "set @docs = $docs; set @first = $first;"; cat "$root/bench/generate_block.sql"; } | client "$db"
    echo "   $(bench_clock) generating $docs: block $((first / generate_block_size + 1)) of $blocks at $((SECONDS - started)) s" >&2
  done
  client "$db" -e "drop table qor_numbers"
}
