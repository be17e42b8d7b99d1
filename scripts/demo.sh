#!/usr/bin/env bash
# The main job: the add-in inside a host. Installs what is missing, builds
# (native and Windows), starts a throwaway MariaDB with the demo data,
# registers the 64-bit DLL in a throwaway Wine prefix, writes the settings
# file QorERPSwitchTAXCategory.ini beside it, and starts the demo host.
#
#   scripts/demo.sh                 on $DISPLAY: the host for you to use
#   scripts/demo.sh --walkthrough   (or with no display) under Xvfb: a scripted
#                                   walk-through with a screenshot of every
#                                   dialog and message, checked against the rows
#                                   and against the journal of the runs; each
#                                   run gets a qorvat snapshot before it and a
#                                   qorvat check after it
#
# At the end, the demo prints the journal of the runs that the add-in keeps
# beside its settings file. The walk-through's screenshots, log, journal,
# snapshots and check reports go to out/demo-<timestamp>/, and the checks'
# verdicts are printed. It exits 0 only when every step reached its
# expected end, the rows changed as they should and each run left its record.
# The server, Xvfb and wineserver are stopped whatever happens.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

walkthrough=no
for arg in "$@"; do
  case $arg in
    --walkthrough) walkthrough=yes ;;
    *) echo "usage: scripts/demo.sh [--walkthrough]" >&2; exit 2 ;;
  esac
done
[ -z "${DISPLAY:-}" ] && walkthrough=yes

bash scripts/install-deps.sh native db windows
echo "== Building (native, then Windows x64 and x86)"
bash scripts/build-native.sh >/dev/null
bash scripts/build-windows.sh >/dev/null
build=${QOR_BUILD_DIR:-$root/build}

work=$(mktemp -d "${TMPDIR:-/tmp}/qor-demo.XXXXXX")
xvfb_pid=
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree=;mshtml="
journal=
# The journal as the companion shows it: one line a run.
print_journal() {
  [ -n "$journal" ] || return 0
  echo "== The journal of the runs: $journal"
  if [ ! -s "$journal" ]; then echo "  (none: no run was recorded)"; return 0; fi
  "$build/tools/qorvat/qorvat" journal "$journal"
}
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
  bash "$root/scripts/mariadb-down.sh" "$work/db" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "== Starting the throwaway MariaDB with the demo data"
mkdir -p "$work/db"
QOR_DB_WATCH_PID=$$ bash scripts/mariadb-up.sh "$work/db" >/dev/null
client=(mariadb --no-defaults --default-character-set=utf8mb4 --socket="$work/db/mysql.sock" -uroot)
"${client[@]}" -e "create database qor_demo character set utf8mb4 collate utf8mb4_unicode_ci"
"${client[@]}" qor_demo <standin/sql/schema.sql
"${client[@]}" qor_demo <standin/sql/seed.sql
connection="DRIVER=$(bash scripts/odbc-driver.sh);SOCKET=$work/db/mysql.sock;DATABASE=qor_demo;UID=root;CHARSET=utf8mb4"

if [ "$walkthrough" = yes ]; then
  # A display of our own; the prefix's services keep the display they start with.
  source scripts/wine-env.sh
  wine_env_xvfb "$work"
  xvfb_pid=$wine_env_xvfb_pid
fi

echo "== Registering the add-in in a throwaway Wine prefix"
wine64=$(dpkg -L wine64 2>/dev/null | grep '/wine64$' | head -n1)
wine64=${wine64:-/usr/lib/wine/wine64}
wineboot -i >/dev/null 2>&1
addin=$WINEPREFIX/drive_c/QorAddin
hostdir=$WINEPREFIX/drive_c/QorHost
mkdir -p "$addin" "$hostdir"
cp build-win64/windows/QorERPSwitchTAXCategory.dll "$addin/"
# The default new rates the new VAT rates dialog offers; the add-in records
# the old-rates categories in the last section.
printf '[NEWVATSNORMAL]\r\nVatHigh=23\r\nVatLow=13\r\nVatVLow=6\r\n[NEWVATSREDUCED]\r\nVatHigh=16\r\nVatLow=9\r\nVatVLow=4\r\n' \
  >"$addin/QorERPSwitchTAXCategory.ini"
# Every run appends its record beside the settings file.
journal=$addin/QorERPSwitchTAXCategory.log
rm -f "$journal"
# 64-bit regsvr32 through the 64-bit loader: plain wine would start the 32-bit one.
"$wine64" regsvr32 /s 'C:\QorAddin\QorERPSwitchTAXCategory.dll'
cp build-win64/demo/host/qor_demo_host.exe "$hostdir/"
# The Windows qorvat takes the walk-through's snapshots and checks, with the
# e-books codes beside it where its check looks for them.
cp build-win64/tools/qorvat/qorvat.exe build-win64/tools/qorvat/ebooks_vat_codes.csv "$hostdir/"
cat >"$hostdir/qor_demo_host.conf" <<CONF
# The demo database on the throwaway server, through Wine's ODBC and unixODBC.
connection = $connection
session_level = 503
is_admin = -1
database_kind = 30
CONF
printf 'connection = %s\ndatabase_kind = 30\n' "$connection" >"$work/native.conf"

if [ "$walkthrough" = no ]; then
  echo "== The demo host is on your display; close its window to end the demo"
  host_status=0
  "$wine64" 'C:\QorHost\qor_demo_host.exe' || host_status=$?
  print_journal
  exit "$host_status"
fi

shots=$root/out/demo-$(date +%Y%m%d-%H%M%S)
mkdir -p "$shots"
echo "== Walk-through under Xvfb ($DISPLAY): new VAT rates, restore, item VAT category"
set +e
"$build/demo/changeover/walkthrough_check" --config "$work/native.conf" --journal "$journal" -- \
  timeout 300 "$wine64" 'C:\QorHost\qor_demo_host.exe' --walkthrough "$(winepath -w "$shots")" \
    --companion 'C:\QorHost\qorvat.exe' 2>/dev/null |
  tr -d '\r' | tee "$shots/summary.txt"
status=${PIPESTATUS[0]}
set -e
for bmp in "$shots"/*.bmp; do
  [ -e "$bmp" ] && convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
done
ini_ok=yes
grep -q '^CategNormal=10' "$addin/QorERPSwitchTAXCategory.ini" && grep -q '^CategReduced=11' "$addin/QorERPSwitchTAXCategory.ini" || ini_ok=no
echo "Settings file after the run:"; tr -d '\r' <"$addin/QorERPSwitchTAXCategory.ini" | sed 's/^/  /'
[ "$ini_ok" = yes ] || { echo "The settings file does not hold the old-rates categories 10 and 11."; status=1; }
print_journal | tee "$shots/journal.txt"
# Each run's snapshot before it and its check after it; the reports stay with the screenshots.
echo "== The checks of the runs (qorvat check; the reports beside the screenshots)"
checks=0
for report in "$shots"/night-*-check.html; do
  [ -e "$report" ] || continue
  checks=$((checks + 1))
  verdict=$(tr -d '\r' <"${report%.html}.txt" | grep -m1 '^the books' || echo "no verdict")
  echo "  $(basename "$report"): $verdict"
done
[ "$checks" = 3 ] || { echo "The walk-through left $checks check reports, not 3."; status=1; }
cp "$journal" "$shots/" 2>/dev/null || true
echo "Screenshots and log: $shots"
if [ "$status" = 0 ]; then echo "Demo walk-through: every step reached its expected end."; else echo "Demo walk-through FAILED."; fi
exit "$status"
