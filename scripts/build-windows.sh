#!/usr/bin/env bash
# Cross-builds the Windows shell with mingw-w64: 64-bit into build-win64/,
# 32-bit into build-win32/. QOR_VERSION=X.Y.Z builds that version (empty: the
# release's, in CMakeLists.txt).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
type=${QOR_BUILD_TYPE:-Release}
for arch in win64 win32; do
  case $arch in
    win64) toolchain=$root/cmake/mingw-x86_64.cmake ;;
    win32) toolchain=$root/cmake/mingw-i686.cmake ;;
  esac
  build=$root/build-$arch
  cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE="$type" \
    -DQOR_BUILD_TESTS=OFF -DQOR_WITH_ODBC="${QOR_WITH_ODBC:-ON}" -DQOR_VERSION="${QOR_VERSION:-}" "$@" >/dev/null
  cmake --build "$build" -j "$(nproc)"
done
