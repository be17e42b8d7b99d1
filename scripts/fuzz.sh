#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (QOR_FUZZ_SECONDS, default 20). Any crash or sanitizer report fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" native fuzz
build=$root/build-fuzz
CXX=clang++ cmake -S "$root/tests/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "$(nproc)"
seconds=${QOR_FUZZ_SECONDS:-20}
status=0
for target in "$build"/*_fuzz; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=$build/corpus/$name
  mkdir -p "$corpus"
  [ -d "$root/tests/fuzz/seeds/$name" ] && cp -n "$root/tests/fuzz/seeds/$name"/* "$corpus"/ 2>/dev/null || true
  if "$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 -artifact_prefix="$build/" "$corpus" >"$build/$name.log" 2>&1; then
    echo "fuzz $name: $(grep -Eo "number_of_executed_units: [0-9]+" "$build/$name.log" | grep -Eo "[0-9]+") runs, no crash"
  else
    echo "fuzz $name: FAILED"; tail -40 "$build/$name.log"; status=1
  fi
done
exit $status
