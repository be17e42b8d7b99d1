#!/usr/bin/env bash
# The Windows end-to-end tier: the real DLL registered in a throwaway Wine
# prefix on Xvfb, the stand-in host over Wine's ODBC (which forwards to
# unixODBC and the MariaDB driver) on a throwaway server loaded with the
# schema and seed, and the three dialogs driven as a user drives them, on
# x64 and on x86. Screenshots of each dialog and message box go to
# build-win64/artifacts/e2e/ and build-win32/artifacts/e2e/. On x64 each of the
# three runs gets a qorvat snapshot before it and a qorvat check after it
# (the Windows qorvat on the same server); their files are kept beside the
# screenshots.
# One line per check, then "N passed, M failed"; exits non-zero when any failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh windows db db32 >&2 || { echo "not ok - install the packages"; echo "0 passed, 1 failed"; exit 1; }
if ! build_log=$(QOR_WITH_ODBC=ON bash scripts/build-windows.sh 2>&1); then
  echo "$build_log" | tail -40
  echo "0 passed, 1 failed"
  exit 1
fi

work=$(mktemp -d /tmp/qor-wine2e.XXXXXX)
db=$work/db
# shellcheck source=wine-env.sh
source scripts/wine-env.sh
cleanup() {
  wine_env_stop
  bash scripts/mariadb-down.sh "$db" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

source "$root/scripts/tier-checks.sh"

# The server is stopped by the trap, and by its watcher should this shell be killed outright.
QOR_DB_WATCH_PID=$$ bash scripts/mariadb-up.sh "$db" >"$work/mariadb-up.log" 2>&1
result $? "the throwaway MariaDB server starts" "$(tail -3 "$work/mariadb-up.log")"
sock=$db/mysql.sock
source scripts/standin-databases.sh
load() { standin_db_load "$sock" "$@"; }  # load DATABASE [EXTRA.sql]
for name in qor_e2e_newvat qor_e2e_restore qor_e2e_items; do
  load "$name"; result $? "database $name holds the schema and the seed"
done
load qor_e2e_fault tests/db/sql/faults.sql; result $? "database qor_e2e_fault holds the seed and the fault triggers"
driver=$(bash scripts/odbc-driver.sh)

wine_env_start "$work"
result $? "Xvfb and a fresh Wine prefix start" "$(tail -n 2 "$work/xvfb.log" 2>/dev/null)"
drive=$WINEPREFIX/drive_c
# The server's socket as a Windows path: Wine's Z: drive is the Unix root, but
# the driver runs on the Unix side and takes the Unix path as it stands.

run_arch() {  # run_arch 64|32 DRIVER [COMPANION]
  local arch=$1 driver=$2 companion=${3:-}
  local loader regsvr folder="C:\\qor$arch" artifacts label=x86
  [ "$arch" = 64 ] && label=x64
  if [ "$arch" = 64 ]; then loader=$wine64; regsvr="$wine64 regsvr32"
  else loader=wine; regsvr="wine C:\\windows\\syswow64\\regsvr32.exe"; fi
  artifacts=$root/build-win$arch/artifacts/e2e
  rm -rf "$artifacts"; mkdir -p "$artifacts" "$drive/qor$arch" "$drive/qorpics$arch"
  cp "build-win$arch/windows/QorERPSwitchTAXCategory.dll" "build-win$arch/tests/windows/e2e/windows_e2e.exe" "$drive/qor$arch/"
  local companion_arg=()
  if [ -n "$companion" ]; then
    # The e-books codes ship beside qorvat, where its check looks for them.
    cp "$companion" "$(dirname "$companion")/ebooks_vat_codes.csv" "$drive/qor$arch/"
    companion_arg=("$folder\\qorvat.exe")
  fi
  $regsvr /s "$folder\\QorERPSwitchTAXCategory.dll"
  result $? "$label: regsvr32 registers the DLL"

  # Fresh databases for each architecture.
  if [ "$arch" = 32 ]; then
    for name in qor_e2e_newvat qor_e2e_restore qor_e2e_items qor_e2e_fault; do
      echo "DROP DATABASE $name;" | mariadb --no-defaults --socket="$sock" -uroot
    done
    for name in qor_e2e_newvat qor_e2e_restore qor_e2e_items; do load "$name"; done
    load qor_e2e_fault tests/db/sql/faults.sql
  fi

  local out rc oks noks
  out=$(timeout 300 $loader "$folder\\windows_e2e.exe" "$driver" "$sock" "C:\\qorpics$arch" "${companion_arg[@]}" 2>"$work/e2e-$arch.err"); rc=$?
  while IFS= read -r line; do
    case $line in
      "ok - "*) passed=$((passed + 1)); echo "ok - $label: ${line#ok - }" ;;
      "not ok - "*) failed=$((failed + 1)); echo "not ok - $label: ${line#not ok - }" ;;
    esac
  done <<<"$(tr -d '\r' <<<"$out")"
  oks=$(grep -c '^ok - ' <<<"$out"); noks=$(grep -c '^not ok - ' <<<"$out")
  [ "$rc" = "$noks" ] && [ $((oks + noks)) -gt 0 ]
  result $? "$label: the end-to-end program ran to its end" "exit code $rc, $oks ok, $noks not ok; $(tail -3 "$work/e2e-$arch.err" | tr '\n' ' ')"

  # Every record of the real runs, read back by the strictest reader.
  local verdict
  verdict=$(strict_journal "$drive/qor$arch/QorERPSwitchTAXCategory.log" 2>&1)
  result $? "$label: every record of the journal beside the settings file passes a strict JSON parser" "$verdict"
  # Each committed run of the add-in wrote that it had begun before its
  # commit, in the same file and under the outcome's id, and no begun run
  # was left without its outcome.
  local committed
  committed=$(grep -c '"program":"QorERPSwitchTAXCategory.dll".*"outcome":"committed"' "$drive/qor$arch/QorERPSwitchTAXCategory.log")
  verdict=$(strict_journal --paired QorERPSwitchTAXCategory.dll "$drive/qor$arch/QorERPSwitchTAXCategory.log" 2>&1)
  [ $? = 0 ] && [ "$committed" -gt 0 ]
  result $? "$label: each of the add-in's $committed committed runs in the journal has its begun record before its outcome's, with the same id" "$verdict"

  local bmp count=0
  for bmp in "$drive/qorpics$arch"/*.bmp; do
    [ -e "$bmp" ] || continue
    convert "$bmp" "$artifacts/$(basename "${bmp%.bmp}").png" && count=$((count + 1))
  done
  [ "$count" -gt 0 ]; result $? "$label: $count screenshots kept in ${artifacts#$root/}"
  if [ -n "$companion" ]; then
    local kept=0 file
    for file in "$drive/qorpics$arch"/*.json "$drive/qorpics$arch"/*.html "$drive/qorpics$arch"/*.txt; do
      [ -e "$file" ] || continue
      cp "$file" "$artifacts/" && kept=$((kept + 1))
    done
    [ "$kept" -ge 9 ]; result $? "$label: the snapshots, the checks' reports and qorvat's output kept in ${artifacts#$root/} ($kept files)"
  fi
  $regsvr /u /s "$folder\\QorERPSwitchTAXCategory.dll"
}

# The Windows qorvat, built beside the DLL, snapshots and checks the 64-bit runs.
run_arch 64 "$driver" "$root/build-win64/tools/qorvat/qorvat.exe"
# Wine's 32-bit odbc32 forwards to the 32-bit unixODBC, which needs a 32-bit
# driver: Debian's cannot be installed beside the 64-bit one, so it is
# unpacked into the build and named by its path.
if driver32=$(bash scripts/odbc-driver-i386.sh 2>"$work/odbc-i386.err"); then
  result 0 "x86: the 32-bit MariaDB ODBC driver is at hand"
  run_arch 32 "$driver32"
else
  result 1 "x86: the 32-bit MariaDB ODBC driver is at hand" "$(tail -3 "$work/odbc-i386.err" | tr '\n' ' '); the x86 scenarios did not run"
fi

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
