#!/usr/bin/env bash
# Windows tier: the real DLL, 64-bit and 32-bit, under Wine's COM runtime in a
# throwaway prefix: registration, the late-bound script clients (JScript,
# VBScript), the compiled vtable client, unregistration beside the other
# architecture; then a 32-bit-only prefix, where one registry view serves both,
# for what unregistration leaves there. One line per check, then
# "N passed, M failed"; exits non-zero when anything failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh windows || exit 2
if ! build_log=$(bash scripts/build-windows.sh 2>&1); then
  echo "$build_log"
  echo "0 passed, 1 failed"
  exit 1
fi
# The companion's POSIX journal writer, to append beside the add-in's Win32 one.
if ! build_log=$(cmake -S . -B build -DCMAKE_BUILD_TYPE="${QOR_BUILD_TYPE:-RelWithDebInfo}" >/dev/null 2>&1 &&
  cmake --build build --target journal_writer -j "$(nproc)" 2>&1); then
  echo "$build_log"
  echo "0 passed, 1 failed"
  exit 1
fi
posix_writer=$root/build/tests/db/journal_writer

wine64=$(dpkg -L wine64 2>/dev/null | grep '/wine64$' | head -n1)
wine64=${wine64:-/usr/lib/wine/wine64}

work=$(mktemp -d /tmp/qor-wintier.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installers: the tier needs neither.
export WINEDLLOVERRIDES="mscoree=;mshtml="
xvfb_pid=
cleanup() {
  WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1
  [ -d "$work/prefix32" ] && WINEPREFIX=$work/prefix32 wineserver -k >/dev/null 2>&1
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# One display for the whole prefix: the message boxes of the entry methods
# need a real window system, and the prefix's services keep the display
# they were started with.
source "$root/scripts/wine-env.sh"
source "$root/scripts/tier-checks.sh"
wine_env_xvfb "$work"; result $? "Xvfb serves a display of its own" "$(tail -n 2 "$work/xvfb.log")"
xvfb_pid=$wine_env_xvfb_pid
# Runs a client that prints "ok - ..."/"not ok - ..." lines; counts them, and
# a crash or a silent stop as one more failure.
run_client() {  # run_client TAG COMMAND...
  local tag=$1; shift
  local out rc oks noks
  out=$(timeout 180 "$@" 2>/dev/null); rc=$?
  while IFS= read -r line; do
    case $line in
      "ok - "*) passed=$((passed + 1)); echo "ok - $tag: ${line#ok - }" ;;
      "not ok - "*) failed=$((failed + 1)); echo "not ok - $tag: ${line#not ok - }" ;;
      "# "*) echo "# $tag: ${line#\# }" ;;
    esac
  done <<<"$out"
  oks=$(grep -c '^ok - ' <<<"$out"); noks=$(grep -c '^not ok - ' <<<"$out")
  [ "$rc" = "$noks" ] && [ $((oks + noks)) -gt 0 ]
  result $? "$tag: ran to its end" "exit code $rc, $oks ok, $noks not ok"
}
has_value() {  # has_value REG KEY VALUEOPT EXPECTED
  local reg=$1 key=$2 opt=$3 expected=$4
  $reg query "$key" $opt 2>/dev/null | tr -d '\r' | grep -qF -- "$expected"
}
default_value() {  # default_value REG KEY: the data of its default string value
  $1 query "$2" /ve 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p'
}
absent() {  # absent REG KEY
  ! $1 query "$2" >/dev/null 2>&1
}
# qorvat ($qorvat) run in FOLDER takes a snapshot of a data source that is
# not there: it opens its journal before it connects. Prints the Unix mode
# of the JOURNAL it made, or "none".
qorvat_creates() {  # qorvat_creates FOLDER JOURNAL [ARG...]
  rm -f "$2"
  env -C "$1" timeout 60 $qorvat snapshot --connect "DSN=qor-absent" --out 'C:\qor-absent.json' "${@:3}" >/dev/null 2>&1
  stat -c %a "$2" 2>/dev/null || echo none
}

# The add-in must run on a machine with nothing but Windows itself.
for arch in 64 32; do
  [ $arch = 64 ] && objdump=x86_64-w64-mingw32-objdump || objdump=i686-w64-mingw32-objdump
  others=$($objdump -p build-win$arch/windows/QorERPSwitchTAXCategory.dll | sed -n 's/^\s*DLL Name: //p' |
    grep -viE '^(kernel32|user32|advapi32|ole32|oleaut32|msvcrt|gdi32)\.dll$' | tr '\n' ' ')
  [ -z "$others" ]; result $? "x$arch: the DLL imports system DLLs only" "$others"
done

# A 32-bit machine of its own, made while the 64-bit prefix is in use.
WINEPREFIX=$work/prefix32 WINEARCH=win32 wineboot -i >/dev/null 2>&1 &
prefix32_boot=$!
wineboot -i >/dev/null 2>&1
drive=$WINEPREFIX/drive_c
mkdir -p "$drive/qor64" "$drive/qor32" "$drive/qortest64" "$drive/qortest32" "$drive/qorscripts"
cp build-win64/windows/QorERPSwitchTAXCategory.dll "$drive/qor64/"
cp build-win32/windows/QorERPSwitchTAXCategory.dll "$drive/qor32/"
cp build-win64/tests/windows/com/windows_client.exe "$drive/qortest64/"
cp build-win32/tests/windows/com/windows_client.exe "$drive/qortest32/"
cp build-win64/tests/windows/com/journal_appender.exe "$drive/qortest64/"
cp build-win32/tests/windows/com/journal_appender.exe "$drive/qortest32/"
# journal_places stands for the DLL in a folder of its own, with the files it judges beside it.
mkdir -p "$drive/qorplaces64" "$drive/qorplaces32"
cp build-win64/tests/windows/com/journal_places.exe "$drive/qorplaces64/"
cp build-win32/tests/windows/com/journal_places.exe "$drive/qorplaces32/"
cp build-win64/tools/qorvat/qorvat.exe "$drive/qorplaces64/"
cp build-win32/tools/qorvat/qorvat.exe "$drive/qorplaces32/"
cp tests/windows/com/scripts/*.js tests/windows/com/scripts/*.vbs "$drive/qorscripts/"
# The Greek texts the VBScript client compares with, as UTF-16 with a byte-order mark.
{ printf '\xff\xfe'; sed 's/$/\r/' tests/windows/com/scripts/expected_contexts.txt | iconv -f UTF-8 -t UTF-16LE; } \
  >"$drive/qorscripts/expected_contexts.txt"

clsid='{CBECD4E2-E9F7-4195-B3DC-AA0C7CF20B9D}'
libid='{6385D1CB-2B39-48C0-BFD9-943F55AB1418}'
iid='{7F363527-2443-4A18-BFE2-F978211949EF}'
progid=QorERPSwitchTAXCategory.clsMain
# Records each of the two journal appenders writes, some 70 KB each.
journal_records=60

for arch in 64 32; do
  dll="C:\\qor$arch\\QorERPSwitchTAXCategory.dll"
  if [ $arch = 64 ]; then
    # The 64-bit loader for 64-bit tools; plain wine would start them as 32-bit.
    reg="$wine64 reg"; regsvr="$wine64 regsvr32"; cscript="$wine64 cscript"
    client="$wine64 C:\\qortest64\\windows_client.exe"; syskind=win64
    appender="$wine64 C:\\qortest64\\journal_appender.exe"
  else
    reg="wine C:\\windows\\syswow64\\reg.exe"; regsvr="wine C:\\windows\\syswow64\\regsvr32.exe"
    cscript="wine C:\\windows\\syswow64\\cscript.exe"
    client="wine C:\\qortest32\\windows_client.exe"; syskind=win32
    appender="wine C:\\qortest32\\journal_appender.exe"
  fi

  check "x$arch: regsvr32 registers the DLL" $regsvr /s "$dll"
  check "x$arch: ProgID names the class" has_value "$reg" "HKCR\\$progid\\CLSID" /ve "$clsid"
  check "x$arch: InprocServer32 is the DLL's own path" has_value "$reg" "HKCR\\CLSID\\$clsid\\InprocServer32" /ve "$dll"
  check "x$arch: ThreadingModel is Apartment" \
    has_value "$reg" "HKCR\\CLSID\\$clsid\\InprocServer32" "/v ThreadingModel" Apartment
  check "x$arch: ProgID under the class" has_value "$reg" "HKCR\\CLSID\\$clsid\\ProgID" /ve "$progid"
  check "x$arch: VersionIndependentProgID under the class" has_value "$reg" \
    "HKCR\\CLSID\\$clsid\\VersionIndependentProgID" /ve "$progid"
  check "x$arch: the type library is registered" has_value "$reg" "HKCR\\TypeLib\\$libid\\1.0\\0\\$syskind" /ve "$dll"

  run_client "x$arch vtable client" $client "$dll"
  run_client "x$arch JScript" $cscript //nologo "C:\\qorscripts\\late_binding.js"
  run_client "x$arch VBScript" $cscript //nologo "C:\\qorscripts\\late_binding_byref.vbs" \
    "C:\\qorscripts\\expected_contexts.txt"

  # Two hosts of one machine appending to one journal at the same moment.
  journal="C:\\qortest$arch\\journal.log"
  rm -f "$drive/qortest$arch/journal.log"
  timeout 180 $appender append "$journal" A $journal_records 2 >"$work/appender-A.out" 2>/dev/null &
  first=$!
  timeout 180 $appender append "$journal" B $journal_records 2 >"$work/appender-B.out" 2>/dev/null &
  second=$!
  wait $first; first_rc=$?; wait $second; second_rc=$?
  [ "$first_rc$second_rc" = 00 ] && grep -qx 'done' <(tr -d '\r' <"$work/appender-A.out") &&
    grep -qx 'done' <(tr -d '\r' <"$work/appender-B.out")
  result $? "x$arch: two journal appenders ran at once" \
    "exit codes $first_rc $second_rc: $(cat "$work/appender-A.out" "$work/appender-B.out" | tr -d '\r' | tr '\n' ' ')"
  run_client "x$arch journal" $appender verify "$journal" $journal_records A B

  # A lock that another process never gives up: the record is given up within the bound, the file untouched.
  held="C:\\qortest$arch\\held.log" held_unix=$drive/qortest$arch/held.log
  rm -f "$held_unix" "$held_unix.release"
  timeout 180 $appender hold "$held" >"$work/hold.out" 2>/dev/null &
  holder=$!
  wait_until 30 grep -qs held "$work/hold.out"; holding=$?
  size_before=$(stat -c %s "$held_unix" 2>/dev/null)
  once=$(timeout 60 $appender once "$held" L 2>/dev/null | tr -d '\r'); once_rc=$?
  kill -0 $holder 2>/dev/null; still_held=$?
  touch "$held_unix.release"; wait $holder
  [ "$holding" = 0 ] && [ "$once_rc" = 1 ] && [ "$still_held" = 0 ] && grep -q '^given up after .*LockFileEx: ' <<<"$once" &&
    [ "$(stat -c %s "$held_unix")" = "$size_before" ]
  result $? "x$arch: a lock held by another process is given up within the bound, the file untouched" \
    "$([ "$holding" = 0 ] || echo "the holder never said it held the lock: $(tr -d '\r' <"$work/hold.out" | tr '\n' ' '); ")$once"
  echo "# x$arch: ${once%%:*} while the other process held the lock"

  # A write cut short (a file size limit stands in for a full disk): the file goes back to its size before it.
  full="C:\\qortest$arch\\full.log" full_unix=$drive/qortest$arch/full.log
  printf 'line before\r\n' >"$full_unix"
  size_before=$(stat -c %s "$full_unix")
  # The size limit is for the appender alone: a wineserver that it had to
  # start (the last one gone after its few idle seconds, as on a busy
  # machine) would inherit the limit and die writing the registry.
  wineserver -p
  cut=$( (trap '' XFSZ; ulimit -f 40; timeout 60 $appender once "$full" F 2>/dev/null) | tr -d '\r'); cut_rc=$?
  [ "$cut_rc" = 1 ] && grep -q 'WriteFile: ' <<<"$cut" && [ "$(stat -c %s "$full_unix")" = "$size_before" ]
  result $? "x$arch: a write cut short is cut back to the file's size before it" "exit $cut_rc, size $(stat -c %s "$full_unix"), was $size_before: $cut"
  check "x$arch: the next record follows whole" $appender once "$full" G

  # A journal the writer creates has the package's rights; one that exists keeps its own.
  rm -f "$drive/qortest$arch/new-rights.log" "$drive/qortest$arch/own-rights.log"
  run_client "x$arch journal rights" $appender rights "C:\\qortest$arch\\new-rights.log" "C:\\qortest$arch\\own-rights.log"

  # Who decides where the journal goes: only a site file that no one but
  # administrators and SYSTEM may write. Wine derives a file's rights from its
  # Unix mode: 0644 lets the owner (the running administrator) write, 0666
  # lets the world. The settings file beside it, which users may write,
  # names a place that must never be taken.
  places_dir=$drive/qorplaces$arch
  [ $arch = 64 ] && places="$wine64 C:\\qorplaces64\\journal_places.exe" || places="wine C:\\qorplaces32\\journal_places.exe"
  mkdir -p "$places_dir/site journal"
  printf '[NEWVATSNORMAL]\r\nVatHigh=23\r\n[JOURNAL]\r\nPath=ignored.log\r\n' >"$places_dir/QorERPSwitchTAXCategory.ini"
  printf '[JOURNAL]\r\nPath=site journal\\QorERPSwitchTAXCategory.log\r\n' >"$places_dir/QorERPSwitchTAXCategory.site.ini"
  chmod 0644 "$places_dir/QorERPSwitchTAXCategory.site.ini"
  run_client "x$arch journal place, site file for administrators only" $places taken \
    "C:\\qorplaces$arch\\site journal\\QorERPSwitchTAXCategory.log"
  chmod 0666 "$places_dir/QorERPSwitchTAXCategory.site.ini"
  run_client "x$arch journal place, site file users may write" $places refused "S-1-1-0 may write it"
  { printf '[JOURNAL]\r\nPath=\\\\server\\'; head -c 5000 /dev/zero | tr '\0' a; printf '\r\n'; } \
    >"$places_dir/QorERPSwitchTAXCategory.site.ini"
  chmod 0644 "$places_dir/QorERPSwitchTAXCategory.site.ini"
  run_client "x$arch journal place, a site Path too long for its buffer" $places long
  # C:name is neither a full path nor one from the folder, but from wherever the process stands on C:.
  printf '[JOURNAL]\r\nPath=C:planted.log\r\n' >"$places_dir/QorERPSwitchTAXCategory.site.ini"
  chmod 0644 "$places_dir/QorERPSwitchTAXCategory.site.ini"
  run_client "x$arch journal place, a site Path relative to a drive" $places refused "neither a full path"

  # A site journal that fails sends the record on, and the record and the
  # run say so: held by another process (a standard user needs no more
  # than read access to take its lock), a device rather than a disk file,
  # a journal that every user may rewrite.
  site_log="site journal\\QorERPSwitchTAXCategory.log"
  site_win="C:\\qorplaces$arch\\site journal\\QorERPSwitchTAXCategory.log"
  site_unix="$places_dir/site journal/QorERPSwitchTAXCategory.log"
  printf '[JOURNAL]\r\nPath=%s\r\n' "$site_log" >"$places_dir/QorERPSwitchTAXCategory.site.ini"
  chmod 0644 "$places_dir/QorERPSwitchTAXCategory.site.ini"
  rm -f "$site_unix" "$site_unix.release"
  timeout 180 $appender hold "$site_win" >"$work/site-hold.out" 2>/dev/null &
  site_holder=$!
  for _ in $(seq 300); do grep -q held "$work/site-hold.out" 2>/dev/null && break; sleep 0.1; done
  run_client "x$arch journal place, the site journal held by another process" $places diverted "$site_win" held
  touch "$site_unix.release"; wait $site_holder
  printf '[JOURNAL]\r\nPath=NUL\r\n' >"$places_dir/QorERPSwitchTAXCategory.site.ini"
  chmod 0644 "$places_dir/QorERPSwitchTAXCategory.site.ini"
  run_client "x$arch journal place, a site Path that is a device" $places diverted "C:\\qorplaces$arch\\NUL" refused
  printf '[JOURNAL]\r\nPath=%s\r\n' "$site_log" >"$places_dir/QorERPSwitchTAXCategory.site.ini"
  chmod 0644 "$places_dir/QorERPSwitchTAXCategory.site.ini"
  chmod 0666 "$site_unix"
  run_client "x$arch journal place, a site journal every user may rewrite" $places diverted "$site_win" refused
  rm -f "$site_unix" "$site_unix.release"

  # The site file is judged and read on one handle that shares reading
  # alone: while another process holds it open to write it, it is not read
  # at all, and the record says why.
  printf '[JOURNAL]\r\nPath=%s\r\n' "$site_log" >"$places_dir/QorERPSwitchTAXCategory.site.ini"
  chmod 0644 "$places_dir/QorERPSwitchTAXCategory.site.ini"
  rm -f "$places_dir/QorERPSwitchTAXCategory.site.ini.release"
  timeout 180 $appender hold "C:\\qorplaces$arch\\QorERPSwitchTAXCategory.site.ini" >"$work/site-file-hold.out" 2>/dev/null &
  site_file_holder=$!
  for _ in $(seq 300); do grep -q held "$work/site-file-hold.out" 2>/dev/null && break; sleep 0.1; done
  run_client "x$arch journal place, the site file held open for writing" $places refused "CreateFileW"
  touch "$places_dir/QorERPSwitchTAXCategory.site.ini.release"; wait $site_file_holder
  rm -f "$places_dir/QorERPSwitchTAXCategory.site.ini.release"
  # Who owns a site file or a shared journal: SYSTEM, Administrators,
  # TrustedInstaller, a share's domain administrators; never the runner's own
  # account, except on a platform that reports the runner as every file's owner.
  run_client "x$arch journal place, the owners and rights that are trusted" $places owners
  # A folder whose name no ANSI code page spells (CJK and Devanagari): the
  # private-profile read cannot name the site file there, and says so.
  unspelled_dir="$drive/qorplaces$arch 日誌 लेखा"
  mkdir -p "$unspelled_dir"
  cp "build-win$arch/tests/windows/com/journal_places.exe" "$unspelled_dir/"
  printf '[JOURNAL]\r\nPath=site.log\r\n' >"$unspelled_dir/QorERPSwitchTAXCategory.site.ini"
  chmod 0644 "$unspelled_dir/QorERPSwitchTAXCategory.site.ini"
  [ $arch = 64 ] && unspelled_run="$wine64 journal_places.exe" || unspelled_run="wine journal_places.exe"
  run_client "x$arch journal place, a site file in a folder the ANSI code page cannot spell" \
    env -C "$unspelled_dir" $unspelled_run unspelled

  # qorvat.exe beside the DLL takes its default journal from the same site
  # file, under the same rule.
  [ $arch = 64 ] && qorvat="$wine64 C:\\qorplaces64\\qorvat.exe" || qorvat="wine C:\\qorplaces32\\qorvat.exe"
  site_journal="$places_dir/site journal/qorvat-site.log"
  rm -f "$site_journal"
  "$posix_writer" "$site_journal" SiteRun 1 >/dev/null 2>&1
  printf '[JOURNAL]\r\nPath=site journal\\qorvat-site.log\r\n' >"$places_dir/QorERPSwitchTAXCategory.site.ini"
  chmod 0644 "$places_dir/QorERPSwitchTAXCategory.site.ini"
  out=$(cd "$places_dir" && timeout 60 $qorvat journal 2>&1 | tr -d '\r')
  grep -q 'SiteRun' <<<"$out"
  result $? "x$arch: qorvat journal reads the site file's journal by default" "$(head -c 300 <<<"$out")"
  chmod 0666 "$places_dir/QorERPSwitchTAXCategory.site.ini"
  out=$(cd "$places_dir" && timeout 60 $qorvat journal 2>&1 | tr -d '\r')
  ! grep -q 'SiteRun' <<<"$out"
  result $? "x$arch: ... and not when users may write the site file" "$(head -c 300 <<<"$out")"

  # qorvat's default journal gets the package's rights only where every
  # user's runs meet: the site place, and the add-in's journal beside the
  # settings file in the DLL's folder; anywhere else, its folder's. Wine
  # derives a Unix mode from a file's rights: the package's give the mode of
  # the journal that the rights check above had the writer create.
  package_mode=$(stat -c %a "$drive/qortest$arch/new-rights.log" 2>/dev/null)
  printf '[JOURNAL]\r\nPath=site journal\\qorvat-new.log\r\n' >"$places_dir/QorERPSwitchTAXCategory.site.ini"
  chmod 0644 "$places_dir/QorERPSwitchTAXCategory.site.ini"
  mode=$(qorvat_creates "$places_dir" "$places_dir/site journal/qorvat-new.log")
  [ -n "$package_mode" ] && [ "$mode" = "$package_mode" ]
  result $? "x$arch: qorvat's default journal made at the site place has the package's rights" "mode $mode, the package's $package_mode"
  rm -f "$places_dir/QorERPSwitchTAXCategory.site.ini"
  mkdir -p "$drive/qormine$arch" "$drive/qoraddin$arch"
  printf '[NEWVATSNORMAL]\r\nVatHigh=23\r\n' | tee "$drive/qormine$arch/QorERPSwitchTAXCategory.ini" \
    >"$drive/qoraddin$arch/QorERPSwitchTAXCategory.ini"
  cp "build-win$arch/windows/QorERPSwitchTAXCategory.dll" "$drive/qoraddin$arch/"
  mode=$(qorvat_creates "$places_dir" "$drive/qoraddin$arch/QorERPSwitchTAXCategory.log" \
    --settings "C:\\qoraddin$arch\\QorERPSwitchTAXCategory.ini")
  [ -n "$package_mode" ] && [ "$mode" = "$package_mode" ]
  result $? "x$arch: ... and made beside the settings file in the DLL's folder" "mode $mode, the package's $package_mode"
  mode=$(qorvat_creates "$places_dir" "$drive/qormine$arch/QorERPSwitchTAXCategory.log" \
    --settings "C:\\qormine$arch\\QorERPSwitchTAXCategory.ini")
  [ "$mode" != none ] && [ "$mode" != "$package_mode" ]
  result $? "x$arch: ... but its folder's beside a settings file in a folder of its own" "mode $mode, the package's $package_mode"
  mode=$(qorvat_creates "$drive/qormine$arch" "$drive/qormine$arch/QorERPSwitchTAXCategory.log")
  [ "$mode" != none ] && [ "$mode" != "$package_mode" ]
  result $? "x$arch: ... and its folder's in the working folder" "mode $mode, the package's $package_mode"

  # The companion's POSIX writer and the add-in's Win32 writer on one file at once exclude each other.
  mixed="C:\\qortest$arch\\mixed.log" mixed_unix=$drive/qortest$arch/mixed.log
  rm -f "$mixed_unix"
  timeout 180 $appender append "$mixed" A $journal_records 1 >"$work/appender-A.out" 2>/dev/null &
  first=$!
  timeout 180 "$posix_writer" "$mixed_unix" C $journal_records after-first >"$work/writer-C.out" 2>&1 &
  second=$!
  wait $first; first_rc=$?; wait $second; second_rc=$?
  [ "$first_rc$second_rc" = 00 ]
  result $? "x$arch: the Win32 writer under Wine and the POSIX writer ran at once" \
    "exit codes $first_rc $second_rc: $(cat "$work/appender-A.out" "$work/writer-C.out" | tr -d '\r' | tr '\n' ' ')"
  run_client "x$arch journal, Win32 and POSIX" $appender verify "$mixed" $journal_records A C
  verdict=$(strict_journal "$drive/qortest$arch/journal.log" "$mixed_unix" 2>&1)
  result $? "x$arch: every record the appenders wrote passes a strict JSON parser" "$verdict"

  check "x$arch: regsvr32 /u unregisters the DLL" $regsvr /u /s "$dll"
  check "x$arch: the ProgID is gone" absent "$reg" "HKCR\\$progid"
  check "x$arch: the class is gone" absent "$reg" "HKCR\\CLSID\\$clsid"
  check "x$arch: the type library is gone" absent "$reg" "HKCR\\TypeLib\\$libid\\1.0\\0\\$syskind"
done

# What the x64 view holds when the x86 DLL is removed: only a server that
# names a DLL keeps the values the two architectures share. A key without
# one is what a removal stopped halfway, or a hand, leaves.
reg64="$wine64 reg" regsvr64="$wine64 regsvr32" dll64='C:\qor64\QorERPSwitchTAXCategory.dll'
reg32="wine C:\\windows\\syswow64\\reg.exe" regsvr32="wine C:\\windows\\syswow64\\regsvr32.exe"
dll32='C:\qor32\QorERPSwitchTAXCategory.dll'
server64="HKCR\\CLSID\\$clsid\\InprocServer32"
leave_empty_key() { $reg64 add "$server64" /f; }
leave_model_only() { $reg64 add "$server64" /v ThreadingModel /d Apartment /f && $reg64 add "$server64" /ve /d "" /f; }
register_x64() { $regsvr64 /s "$dll64"; }
leave_expandable_path() { $reg64 add "$server64" /ve /t REG_EXPAND_SZ /d '%SystemDrive%\qor64\QorERPSwitchTAXCategory.dll' /f; }
shared_values_kept() {
  [ "$(default_value "$reg32" "HKCR\\$progid\\CLSID")" = "$clsid" ] &&
    [ "$(default_value "$reg32" "HKCR\\TypeLib\\$libid\\1.0")" = QorSwitchTAXCategory ] &&
    [ "$(default_value "$reg32" "HKCR\\TypeLib\\$libid\\1.0\\FLAGS")" = 8 ]
}
shared_values_gone() { absent "$reg32" "HKCR\\$progid" && absent "$reg32" "HKCR\\TypeLib\\$libid"; }
while IFS='|' read -r leave expect what; do
  $leave >/dev/null 2>&1 && $regsvr32 /s "$dll32" && $regsvr32 /u /s "$dll32"
  result $? "x32 beside $what in the x64 view: regsvr32 registers and unregisters"
  check "x32 beside $what in the x64 view: the shared values are $expect" shared_values_$expect
  $regsvr64 /u /s "$dll64" >/dev/null 2>&1
  $reg64 delete "HKCR\\CLSID\\$clsid" /f >/dev/null 2>&1
done <<'CASES'
leave_empty_key|gone|an empty server key
leave_model_only|gone|a threading model and an empty path
register_x64|kept|the x64 DLL registered
leave_expandable_path|kept|a path to expand
CASES
check "no class is left in the x64 view" absent "$reg64" "HKCR\\CLSID\\$clsid"
shared_values_gone; result $? "no shared values are left"
wineserver -k >/dev/null 2>&1

# A 32-bit machine has one registry view: the other architecture is never
# there, and unregistering leaves nothing of the class.
wait $prefix32_boot
export WINEPREFIX=$work/prefix32 WINEARCH=win32
mkdir -p "$WINEPREFIX/drive_c/qor32"
cp build-win32/windows/QorERPSwitchTAXCategory.dll "$WINEPREFIX/drive_c/qor32/"
reg="wine reg" regsvr="wine regsvr32"
check "x86 machine: regsvr32 registers the DLL" $regsvr /s "$dll32"
check "x86 machine: ProgID names the class" has_value "$reg" "HKCR\\$progid\\CLSID" /ve "$clsid"
check "x86 machine: InprocServer32 is the DLL's own path" has_value "$reg" "HKCR\\CLSID\\$clsid\\InprocServer32" /ve "$dll32"
[ "$(default_value "$reg" "HKCR\\TypeLib\\$libid\\1.0\\FLAGS")" = 8 ]
result $? "x86 machine: the type library has its FLAGS"
check "x86 machine: regsvr32 /u unregisters the DLL" $regsvr /u /s "$dll32"
for key in "$progid" "CLSID\\$clsid" "Interface\\$iid" "TypeLib\\$libid"; do
  check "x86 machine: nothing is left at HKCR\\$key" absent "$reg" "HKCR\\$key"
done

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
