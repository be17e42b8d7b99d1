#!/usr/bin/env bash
# The native tests again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (with the out-of-range float conversions, which
# GCC leaves out of "undefined"): any report fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-asan
QOR_BUILD_DIR=$build QOR_BUILD_TYPE=Debug bash "$root/scripts/build-native.sh" \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
