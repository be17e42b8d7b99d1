#!/usr/bin/env bash
# The Win32 forms tier: builds the Win32 forms and their test program
# (tests/windows/forms) with mingw (x64, and x86 when the 32-bit side of Wine
# is there), runs it under Wine in a throwaway prefix on a private Xvfb
# display, at 96 and at 120 dpi, and takes a screenshot of the sample form
# into build-win64/artifacts/.
# Prints a line per check and ends with "N passed, M failed".
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh windows >&2 || { echo "FAIL - install the windows packages"; echo "0 passed, 1 failed"; exit 1; }

artifacts=$root/build-win64/artifacts
mkdir -p "$artifacts"
work=$(mktemp -d /tmp/qor-win32-forms.XXXXXX)
source scripts/wine-env.sh
passed=0
failed=0

cleanup() {
  if [ -d "$work/prefix" ]; then WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1 || true; fi
  wine_env_stop
  rm -rf "$work"
}
trap cleanup EXIT

check() {  # name, then a command whose status decides
  local name=$1; shift
  if "$@"; then echo "ok - $name"; passed=$((passed + 1)); else echo "FAIL - $name"; failed=$((failed + 1)); fi
}

build() {  # arch toolchain-file build-dir
  cmake -S tests/windows/forms -B "$3" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$2" -DCMAKE_BUILD_TYPE=Release \
    >"$work/cmake-$1.log" 2>&1 &&
    cmake --build "$3" -j "$(nproc)" >>"$work/cmake-$1.log" 2>&1 ||
    { tail -30 "$work/cmake-$1.log" >&2; return 1; }
}

check "build the forms and their test program for x64" build x64 mingw-x86_64.cmake build-win64/forms
have_x86=no
if dpkg --print-foreign-architectures | grep -qx i386 && [ -x /usr/lib/wine/wine ]; then
  have_x86=yes
  check "build the forms and their test program for x86" build x86 mingw-i686.cmake build-win32/forms
fi

# A display nobody uses.
check "Xvfb serves a display of its own" wine_env_xvfb "$work" 1280x1024x24
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >"$work/wineboot.log" 2>&1
wine_env_idle

# drawn PNG: a shot of the screen that shows more than a blank screen; Wine
# draws text without anti-aliasing, so a handful of colours is a form.
drawn() {
  import -window root "$1" 2>>"$work/import.log" &&
    [ "$(identify -format '%k' "$1" 2>/dev/null || echo 0)" -gt 2 ]
}

# run_tests label loader exe [screenshot.png]
run_tests() {
  local label=$1 loader=$2 exe=$3 shot=${4:-} args=()
  local out=$work/run-$label.txt watcher=
  if [ -n "$shot" ]; then
    args=(--shot-request "$(winepath -w "$work/shot-$label.request")" --shot-done "$(winepath -w "$work/shot-$label.done")")
    (
      # The request comes with the form on the screen; Wine paints it a moment
      # later (longer on loaded cores), so the shot is taken again until it shows
      # more than a blank screen, and the program is let go either way.
      wait_until 60 test -e "$work/shot-$label.request" || exit 0
      wait_until 20 drawn "$shot"
      touch "$work/shot-$label.done"
    ) &
    watcher=$!
  fi
  # The Windows C runtime ends lines with CR LF.
  timeout 90 "$loader" "$exe" "${args[@]}" 2>"$work/run-$label.err" | tr -d '\r' >"$out"
  local status=${PIPESTATUS[0]}
  [ -n "$watcher" ] && { kill "$watcher" 2>/dev/null; wait "$watcher" 2>/dev/null; }
  sed -n "s/^\(ok\|FAIL\) - /\1 - [$label] /p; /^# /p" "$out"
  passed=$((passed + $(grep -c '^ok - ' "$out")))
  failed=$((failed + $(grep -c '^FAIL - ' "$out")))
  local summary
  summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$out")
  if [ -z "$summary" ] || { [ "$status" -ne 0 ] && ! grep -q '^FAIL - ' "$out"; }; then
    echo "FAIL - [$label] the test program ran to its end (exit status $status)"
    tail -5 "$work/run-$label.err" >&2
    failed=$((failed + 1))
  fi
}

set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wineserver -w
}

x64_exe=build-win64/forms/win32_forms_test.exe
x86_exe=build-win32/forms/win32_forms_test.exe
shot=$artifacts/win32-forms-x64-96dpi.png
rm -f "$shot"
if [ -f "$x64_exe" ]; then
  set_dpi 96
  run_tests x64-96dpi /usr/lib/wine/wine64 "$x64_exe" "$shot"
  check "screenshot of the sample form taken ($shot)" test -s "$shot"
  if [ -s "$shot" ]; then
    check "the screenshot shows more than a blank screen" \
      test "$(identify -format '%k' "$shot" 2>/dev/null || echo 0)" -gt 2
  fi
  set_dpi 120
  run_tests x64-120dpi /usr/lib/wine/wine64 "$x64_exe" "$artifacts/win32-forms-x64-120dpi.png"
fi
if [ "$have_x86" = yes ] && [ -f "$x86_exe" ]; then
  set_dpi 96
  run_tests x86-96dpi wine "$x86_exe"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
