#!/usr/bin/env bash
# Installer tier: the Windows Installer packages of both architectures, built
# and checked as tables (where Wine's installer cannot show what Windows
# does), then installed, rebuilt, upgraded, repaired, moved and removed by
# Wine's msiexec in a fresh throwaway prefix per architecture, and both
# architectures together in one more. The DLL that a package installed is run
# by the end-to-end program against the stand-in host on a throwaway MariaDB,
# to show where the journal goes. One line per check, then
# "N passed, M failed"; exits non-zero when anything failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/wine-env.sh

bash scripts/install-deps.sh package windows db db32 || exit 2
work=$(mktemp -d /tmp/qor-installer.XXXXXX)
trap 'wine_env_stop; bash scripts/mariadb-down.sh "$work/db" >/dev/null 2>&1; rm -rf "$work"' EXIT

source "$root/scripts/tier-checks.sh"
table() {  # table PACKAGE TABLE: its rows, without the three header lines
  msiinfo export "$1" "$2" 2>/dev/null | tr -d '\r' | tail -n +4
}
row_field() {  # row_field PACKAGE TABLE KEY COLUMN
  table "$1" "$2" | awk -F'\t' -v k="$3" -v c="$4" '$1 == k { print $c }'
}

# The packages: the release, a later version for the upgrade, and a signed one,
# which is also a rebuild of the release with a product code of its own.
version=2.8.0
next=2.8.1
build() {  # build OUTDIR [OPTIONS...]
  local out=$1; shift
  bash scripts/package.sh --out "$out" "$@" >"$work/package.log" 2>&1
}
build "$work/dist"; result $? "package.sh builds both packages" "$(tail -n 3 "$work/package.log")"
build "$work/next" --version $next; result $? "package.sh builds version $next"

password="throwaway-$RANDOM$RANDOM"
openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -nodes -subj "/CN=QorERPSwitchTAXCategory test signer" \
  -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1 &&
  openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/signer.pfx" \
    -passout fd:3 3<<<"$password" >/dev/null 2>&1
QOR_SIGN_PASSWORD=$password build "$work/signed" --sign "$work/signer.pfx" </dev/null
result $? "package.sh --sign signs with the password from the environment" "$(tail -n 3 "$work/package.log")"
! grep -qF "$password" "$work/package.log"; result $? "the password shows nowhere in the output"

pe_version() {  # pe_version DLL: the file version of its version resource, a.b.c.d
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(struct.pack("<I", 0xFEEF04BD))
ms, ls = struct.unpack_from("<II", data, at + 8) if at >= 0 else (0, 0)
print(f"{ms >> 16}.{ms & 0xffff}.{ls >> 16}.{ls & 0xffff}" if at >= 0 else "none")
PY
}
extract_dll() {  # extract_dll PACKAGE: the path of its DLL, unpacked under $work/extract
  rm -rf "$work/extract" && mkdir -p "$work/extract"
  (cd "$work/extract" && msiextract "$1" >/dev/null 2>&1)
  find "$work/extract" -name QorERPSwitchTAXCategory.dll | head -n1
}
sequence_of() {  # sequence_of PACKAGE TABLE ACTION
  row_field "$1" "$2" "$3" 3
}

# --version takes X.Y.Z only, and refuses before it builds anything.
for bad in 2.8 2.8.0.0 v2.8.0 2.8.0-rc1 02.8.0 2.8.x 256.0.0 2.256.0 2.8.65536 ' 2.8.0' '2.8.0 ' ''; do
  out=$(timeout 20 bash scripts/package.sh --out "$work/bad" --version "$bad" 2>&1); rc=$?
  [ $rc = 2 ] && grep -q 'X.Y.Z' <<<"$out" && [ ! -e "$work/bad" ]
  result $? "package.sh --version refuses '$bad'" "rc=$rc $(head -c 200 <<<"$out")"
done

for arch in x64 x86; do
  pkg=$work/dist/QorERPSwitchTAXCategory-$version-$arch.msi
  signed=$work/signed/QorERPSwitchTAXCategory-$version-$arch.msi
  nextpkg=$work/next/QorERPSwitchTAXCategory-$next-$arch.msi
  if [ $arch = x64 ]; then bit64=256 bits=64-bit own_view=16 other_view=0
  else bit64=0 bits=32-bit own_view=0 other_view=16; fi
  check "$arch: the package is named by version and architecture" test -s "$pkg"
  [ "$(row_field "$pkg" Property ProductVersion 2)" = $version ]; result $? "$arch: ProductVersion is $version"
  [ "$(row_field "$pkg" Property ALLUSERS 2)" = 1 ]; result $? "$arch: installs per machine"

  # The versions, from one place.
  [ "$(row_field "$pkg" File AddInDll 5)" = $version.0 ] && [ "$(row_field "$pkg" File AddInDll 6)" = 1033 ] &&
    [ "$(row_field "$nextpkg" File AddInDll 5)" = $next.0 ]
  result $? "$arch: the DLL's File row carries its version and language" \
    "$(row_field "$pkg" File AddInDll 5)/$(row_field "$pkg" File AddInDll 6), next $(row_field "$nextpkg" File AddInDll 5)"
  got=$(pe_version "$(extract_dll "$pkg")")/$(pe_version "$(extract_dll "$nextpkg")")
  [ "$got" = $version.0/$next.0 ]; result $? "$arch: the DLL's file version is the package's" "$got"
  dll=$(extract_dll "$nextpkg")
  grep -qaF "$next.0" "$dll" && ! grep -qaF "$version.0" "$dll"
  result $? "$arch: the journal's version text in the DLL is the package's ($next.0)"

  # A rebuild of the same version replaces the installed one: the row that
  # finds older products includes its maximum, and a downgrade is only a
  # later version.
  rows=$(table "$pkg" Upgrade | awk -F'\t' '$7 == "WIX_UPGRADE_DETECTED" { print $2 "|" $3 "|" $5 }')
  [ "${rows%|*}" = "|$version" ] && (( ${rows##*|} & 512 )); result $? "$arch: the upgrade row includes $version itself" "$rows"
  rows=$(table "$pkg" Upgrade | awk -F'\t' '$7 == "WIX_DOWNGRADE_DETECTED" { print $2 "|" $3 "|" $5 }')
  [ "${rows%|*}" = "$version|" ] && ! (( ${rows##*|} & 256 )); result $? "$arch: only a later version is a downgrade" "$rows"
  [ "$(row_field "$pkg" Property ProductCode 2)" != "$(row_field "$signed" Property ProductCode 2)" ] &&
    [ "$(row_field "$pkg" Property UpgradeCode 2)" = "$(row_field "$nextpkg" Property UpgradeCode 2)" ] &&
    [ "$(row_field "$pkg" Property UpgradeCode 2)" = "$(row_field "$signed" Property UpgradeCode 2)" ]
  result $? "$arch: every build has a new product code and the one upgrade code"
  [ "$(sequence_of "$pkg" InstallExecuteSequence RemoveExistingProducts)" -lt \
    "$(sequence_of "$pkg" InstallExecuteSequence InstallInitialize)" ]
  result $? "$arch: the older product goes before this one is installed"

  # The settings file and the journal.
  got=$(row_field "$pkg" Component Settings 4)
  [ "$got" = $((bit64 | 16 | 128)) ]; result $? "$arch: the settings component is Permanent and NeverOverwrite" "Attributes=$got"
  got=$(row_field "$pkg" Component Journal 4)/$(row_field "$pkg" Component Journal 6)/$(row_field "$pkg" File JournalLog 3)/$(row_field "$pkg" File JournalLog 4)
  [ "$got" = "$((bit64 | 16 | 128))/JournalLog/QorERPSwitchTAXCategory.log/0" ]
  result $? "$arch: the journal is an empty file, installed only where none exists and kept" "$got"
  got=$(row_field "$pkg" Component AddIn 4)
  [ "$got" = $bit64 ]; result $? "$arch: the DLL's component keeps its own attributes" "Attributes=$got"
  # The journal's rights are the very text the add-in gives a journal it creates.
  journal_rights=$(sed -n 's/.*kJournalRightsSddl\[\] = L"\([^"]*\)";.*/\1/p' windows/platform/journal_rights.h)
  rows=$(table "$pkg" MsiLockPermissionsEx | sort)
  [ -n "$journal_rights" ] && [ "$rows" = "$({ printf '%s\t%s\tFile\t%s\t\n' \
      JournalUsersReadAppend JournalLog "$journal_rights" \
      SettingsUsersReadWrite SettingsIni 'D:(A;;GRGW;;;BU)(A;;GA;;;BA)(A;;GA;;;SY)' \
      SiteUsersRead SiteIni 'D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FR;;;BU)'
      printf '%s\t%s\tCreateFolder\t%s\t\n' \
      InstallDirLocked INSTALLDIR 'D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)(A;OICI;0x1200a9;;;OW)'; } | sort)" ]
  result $? "$arch: Users may write the settings file, read and append to the journal, only read the site file and the folder" "$rows"
  grep -qF '(A;;0x12008D;;;OW)' <<<"$journal_rights"
  result $? "$arch: a journal's owner gets no more than the Users do (OWNER RIGHTS)" "$journal_rights"
  # The folder is locked wherever INSTALLDIR is, not only under Program
  # Files: its own CreateFolder row (the lock's object), the action that
  # makes it before the files, and rights the DLL inherits (OICI), so that
  # a standard user's host can still load it.
  [ "$(table "$pkg" CreateFolder | awk -F'\t' '$1 == "INSTALLDIR" { print $2 }')" = AddIn ] &&
    [ "$(row_field "$pkg" MsiLockPermissionsEx InstallDirLocked 3)" = CreateFolder ] &&
    [ -n "$(sequence_of "$pkg" InstallExecuteSequence CreateFolders)" ] &&
    [ "$(sequence_of "$pkg" InstallExecuteSequence CreateFolders)" -lt "$(sequence_of "$pkg" InstallExecuteSequence InstallFiles)" ] &&
    [ "$(sequence_of "$pkg" InstallExecuteSequence CreateFolders)" -gt "$(sequence_of "$pkg" InstallExecuteSequence InstallInitialize)" ]
  result $? "$arch: INSTALLDIR has a CreateFolder row of the DLL's component, made before the files" \
    "$(table "$pkg" CreateFolder | tr '\n' ' ') CreateFolders=$(sequence_of "$pkg" InstallExecuteSequence CreateFolders)"
  # The DLL has no lock of its own: it inherits the folder's.
  ! table "$pkg" MsiLockPermissionsEx | awk -F'\t' '$2 == "AddInDll"' | grep -q .
  result $? "$arch: the DLL takes the folder's lock, with no row of its own"

  # The site-wide file: a File row of its own (so its rights row applies),
  # its [JOURNAL] Path written from JOURNALPATH by the IniFile table, the
  # value remembered for repair and upgrade, and passed to the elevated install.
  got=$(row_field "$pkg" File SiteIni 2)/$(row_field "$pkg" File SiteIni 3)/$(row_field "$pkg" Component SiteSettings 6)
  [ "$got" = "SiteSettings/QorERPSwitchTAXCategory.site.ini/SiteIni" ]
  result $? "$arch: the site file is a File row of its own, keyed on itself" "$got"
  rows=$(table "$pkg" IniFile)
  [ "$rows" = "$(printf 'SiteJournalPath\tQorERPSwitchTAXCategory.site.ini\tINSTALLDIR\tJOURNAL\tPath\t[SiteJournalPlace]\t0\tSiteSettings')" ] &&
    [ "$(row_field "$pkg" CustomAction SetSiteJournalPlace 3)/$(row_field "$pkg" CustomAction SetSiteJournalPlace 4)" = "SiteJournalPlace/[JOURNALPATH]" ] &&
    [ "$(row_field "$pkg" InstallExecuteSequence SetSiteJournalPlace 2)" = 'JOURNALPATH AND NOT (JOURNALPATH ~= "NONE")' ] &&
    [ "$(sequence_of "$pkg" InstallExecuteSequence UseGivenJournalPath)" -lt "$(sequence_of "$pkg" InstallExecuteSequence SetSiteJournalPlace)" ] &&
    [ "$(sequence_of "$pkg" InstallExecuteSequence InstallFiles)" -lt "$(sequence_of "$pkg" InstallExecuteSequence WriteIniValues)" ] &&
    [ "$(sequence_of "$pkg" InstallExecuteSequence RemoveIniValues)" -lt "$(sequence_of "$pkg" InstallExecuteSequence InstallFiles)" ] &&
    [ "$(sequence_of "$pkg" InstallExecuteSequence WriteIniValues)" -lt "$(sequence_of "$pkg" InstallExecuteSequence InstallFinalize)" ]
  result $? "$arch: JOURNALPATH becomes [JOURNAL] Path of the site file, written after the files" "$rows"
  # The place reaches the elevated part of a run only from an
  # administrator's command line: neither it nor the copy kept of it is a
  # secure property, which a standard user's maintenance run would pass on.
  secure=$(row_field "$pkg" Property SecureCustomProperties 2)
  ! tr ';' '\n' <<<"$secure" | grep -qxE 'JOURNALPATH|GIVENJOURNALPATH|SiteJournalPlace' &&
    tr ';' '\n' <<<"$secure" | grep -qx INSTALLDIR
  result $? "$arch: no property of the journal's place is a secure property" "$secure"
  table "$pkg" Registry | awk -F'\t' '$2 == 2 && $4 == "JournalPath" && $5 == "[JOURNALPATH]" && $6 == "SiteSettings"' | grep -q . &&
    [ "$(sequence_of "$pkg" InstallExecuteSequence KeepGivenJournalPath)" -lt "$(sequence_of "$pkg" InstallExecuteSequence AppSearch)" ] &&
    [ "$(sequence_of "$pkg" InstallExecuteSequence AppSearch)" -lt "$(sequence_of "$pkg" InstallExecuteSequence UseGivenJournalPath)" ] &&
    [ "$(row_field "$pkg" InstallExecuteSequence UseGivenJournalPath 2)" = GIVENJOURNALPATH ]
  result $? "$arch: JOURNALPATH is remembered in the package's key, the command line's winning"

  # No code of its own: only actions that set a property or stop with a message.
  ! msiinfo tables "$pkg" 2>/dev/null | tr -d '\r' | grep -qx SelfReg &&
    ! table "$pkg" InstallExecuteSequence | grep -q '^SelfReg' &&
    [ -z "$(table "$pkg" CustomAction | awk -F'\t' '{ t = $2 % 64 } t != 51 && t != 35 && t != 19')" ]
  result $? "$arch: the package runs no code: no self-registration, custom actions of types 51, 35 and 19 only" \
    "$(table "$pkg" CustomAction | cut -f1,2 | tr '\n' ' ')"

  # The command line wins over the remembered folder, which wins over the default.
  rows=$(table "$pkg" RegLocator | awk -F'\t' '{ print $1 "|" $2 "|" $3 "|" $4 "|" $5 }' | sort | tr '\n' ' ')
  [ "$rows" = "OtherArchitectureFolder|2|Software\\QorERPSwitchTAXCategory|InstallDir|$((2 | other_view)) RememberedFolder|2|Software\\QorERPSwitchTAXCategory|InstallDir|$((2 | own_view)) RememberedJournalPath|2|Software\\QorERPSwitchTAXCategory|JournalPath|$((2 | own_view)) " ]
  result $? "$arch: each architecture's folder is read from its own registry view" "$rows"
  [ "$(row_field "$pkg" CustomAction UseRememberedFolder 2)/$(row_field "$pkg" CustomAction UseRememberedFolder 3)/$(row_field "$pkg" CustomAction UseRememberedFolder 4)" = "51/INSTALLDIR/[REMEMBEREDDIR]" ] &&
    [ "$(row_field "$pkg" InstallExecuteSequence UseRememberedFolder 2)" = "REMEMBEREDDIR AND NOT INSTALLDIR" ] &&
    [ "$(sequence_of "$pkg" InstallExecuteSequence AppSearch)" -lt "$(sequence_of "$pkg" InstallExecuteSequence UseRememberedFolder)" ] &&
    [ "$(sequence_of "$pkg" InstallExecuteSequence UseRememberedFolder)" -lt "$(sequence_of "$pkg" InstallExecuteSequence CostFinalize)" ]
  result $? "$arch: the remembered folder is used only when the command line names none"
  cond=$(row_field "$pkg" InstallExecuteSequence RefuseSameFolder 2)
  seq=$(sequence_of "$pkg" InstallExecuteSequence RefuseSameFolder)
  [ "$(row_field "$pkg" CustomAction RefuseSameFolder 2)" = 19 ] && grep -qF 'OTHERARCHDIR ~= INSTALLDIR' <<<"$cond" &&
    [ "$seq" -gt "$(sequence_of "$pkg" InstallExecuteSequence CostFinalize)" ] &&
    [ "$seq" -lt "$(sequence_of "$pkg" InstallExecuteSequence InstallValidate)" ] &&
    [ -n "$(sequence_of "$pkg" InstallUISequence RefuseSameFolder)" ]
  result $? "$arch: the other architecture's folder is refused, compared resolved and without case" "$seq $cond"
  cond=$(row_field "$pkg" InstallExecuteSequence RefuseUnclearFolder 2)
  [ "$(row_field "$pkg" CustomAction RefuseUnclearFolder 2)" = 19 ] && grep -qF 'OTHERARCHDIR AND (INSTALLDIR >< "~"' <<<"$cond" &&
    [ "$(sequence_of "$pkg" InstallExecuteSequence RefuseUnclearFolder)" -lt "$(sequence_of "$pkg" InstallExecuteSequence InstallValidate)" ]
  result $? "$arch: beside the other architecture, a folder spelled past that comparison is refused" "$cond"

  # Per machine, by an administrator, and shown as the field expects.
  table "$pkg" LaunchCondition | grep -q "^Privileged	Installing QorERPSwitchTAXCategory needs administrator rights" &&
    table "$pkg" LaunchCondition | grep -q "^ALLUSERS = 1 OR (ALLUSERS = 2 AND NOT (MSIINSTALLPERUSER = 1))	QorERPSwitchTAXCategory installs for all users"
  result $? "$arch: an install without administrator rights or per user is refused, with a message"
  table "$pkg" LaunchCondition | grep -q "^NOT WIX_DOWNGRADE_DETECTED	A newer version"
  result $? "$arch: an older package refuses to install over a newer one, with a message"
  [ "$(row_field "$pkg" Property ProductName 2)" = "QorERPSwitchTAXCategory ($bits)" ] &&
    [ -n "$(row_field "$pkg" Property Manufacturer 2)" ] && [ -n "$(row_field "$pkg" Property ARPHELPLINK 2)" ] &&
    [ "$(row_field "$pkg" Property ARPNOMODIFY 2)" = 1 ] && [ -z "$(row_field "$pkg" Property ARPNOREPAIR 2)" ] &&
    [ "$(row_field "$pkg" CustomAction SetInstallLocation 3)/$(row_field "$pkg" CustomAction SetInstallLocation 4)" = "ARPINSTALLLOCATION/[INSTALLDIR]" ] &&
    [ "$(sequence_of "$pkg" InstallExecuteSequence SetInstallLocation)" -gt "$(sequence_of "$pkg" InstallExecuteSequence CostFinalize)" ] &&
    [ "$(sequence_of "$pkg" InstallExecuteSequence SetInstallLocation)" -lt "$(sequence_of "$pkg" InstallExecuteSequence RegisterProduct)" ]
  result $? "$arch: Programs and Features: '($bits)', publisher, folder, help link, no Change, Repair kept"

  check "$arch: the signed package's signature verifies" osslsigncode verify -CAfile "$work/cert.pem" -in "$signed"
  dll=$(extract_dll "$signed")
  check "$arch: the DLL inside the signed package is signed" osslsigncode verify -CAfile "$work/cert.pem" -in "$dll"
  ! osslsigncode verify -CAfile "$work/cert.pem" -in "$pkg" >/dev/null 2>&1
  result $? "$arch: the unsigned package carries no signature"
done
x64pkg=$work/dist/QorERPSwitchTAXCategory-$version-x64.msi
x86pkg=$work/dist/QorERPSwitchTAXCategory-$version-x86.msi
[ "$(row_field "$x64pkg" Property UpgradeCode 2)" != "$(row_field "$x86pkg" Property UpgradeCode 2)" ]
result $? "each architecture has its own upgrade code"

# What both architectures write to one place on 64-bit Windows is one
# component, the same in both packages, and in no other component.
shared_rows() {  # shared_rows PACKAGE: the shared component's row, then its registry rows
  table "$1" Component | awk -F'\t' '$1 == "SharedRegistration"'
  table "$1" Registry | awk -F'\t' '$6 == "SharedRegistration"' | sort
}
shared_rows "$x64pkg" >"$work/shared-x64.txt"; shared_rows "$x86pkg" >"$work/shared-x86.txt"
cmp -s "$work/shared-x64.txt" "$work/shared-x86.txt" && [ "$(wc -l <"$work/shared-x64.txt")" -gt 1 ] &&
  ! (( $(row_field "$x64pkg" Component SharedRegistration 4) & 256 ))
result $? "the shared registration is one component, identical in both packages and not 64-bit" \
  "$(diff "$work/shared-x64.txt" "$work/shared-x86.txt" | head -c 400)"
for pkg in "$x64pkg" "$x86pkg"; do
  # Outside the shared component, HKCR rows lie under the redirected
  # subtrees or name the architecture.
  stray=$(table "$pkg" Registry | awk -F'\t' '$2 == 0 && $6 != "SharedRegistration" && $3 !~ /^(CLSID|Interface)\\/ && $3 !~ /\\win(32|64)$/')
  expected=$(grep -v '^#' windows/com/registry_entries.txt | awk -F'\t' 'NF == 3 && $1 !~ /^(CLSID|Interface)\\/ && $1 !~ /syskind/ && $3 != "[DLL]"' | wc -l)
  [ -z "$stray" ] && [ "$(table "$pkg" Registry | awk -F'\t' '$6 == "SharedRegistration"' | wc -l)" = "$expected" ]
  result $? "$(basename "$pkg"): every shared value is in the shared component, and only there" "$stray"
done

clsid='{CBECD4E2-E9F7-4195-B3DC-AA0C7CF20B9D}'
libid='{6385D1CB-2B39-48C0-BFD9-943F55AB1418}'
iid='{7F363527-2443-4A18-BFE2-F978211949EF}'
progid=QorERPSwitchTAXCategory.clsMain
com_keys=("HKCR\\$progid" "HKCR\\CLSID\\$clsid" "HKCR\\TypeLib\\$libid" "HKCR\\Interface\\$iid")

# Everything the registration wrote, key by key, as this architecture sees it.
dump_registration() {  # dump_registration OUT
  local key
  for key in "${com_keys[@]}"; do $reg query "$key" /s 2>/dev/null; done | tr -d '\r' | sed '/^$/d' >"$1"
}
registered_nowhere() {
  local key
  for key in "${com_keys[@]}"; do $reg query "$key" >/dev/null 2>&1 && return 1; done
  return 0
}
has_value() {  # has_value KEY VALUEOPT EXPECTED
  $reg query "$1" $2 2>/dev/null | tr -d '\r' | grep -qF -- "$3"
}
installed() {  # installed PACKAGE: its product code is registered with the installer
  $reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$(row_field "$1" Property ProductCode 2)" >/dev/null 2>&1
}
# Windows 7 and later keep one HKLM\Software\Classes for 32-bit and 64-bit
# programs outside CLSID and Interface, so a ProgID that either architecture
# writes is one key, gone when either removes it. Wine's msiexec writes a
# 32-bit component's ProgID to a Wow6432Node copy of its own instead, which a
# 64-bit client never reads. After each msiexec the tier folds the two into
# one as Windows has it: a removal of either removes both; otherwise what is
# there is in both.
progid_one="HKLM\\Software\\Classes\\$progid"
progid_copy="HKLM\\Software\\Classes\\Wow6432Node\\$progid"
progid_state() {  # progid_state: "one copy", 1 for a key that is there
  local one=0 copy=0
  "$wine64" reg query "$progid_one" >/dev/null 2>&1 && one=1
  "$wine64" reg query "$progid_copy" >/dev/null 2>&1 && copy=1
  echo "$one $copy"
}
copy_key() {  # copy_key FROM TO: every value of FROM and its subkeys, written under TO
  local key= line name data
  "$wine64" reg query "$1" /s 2>/dev/null | tr -d '\r' | while IFS= read -r line; do
    case $line in
      HKEY_*) key=${line#*"$progid"} ;;
      "    "*)
        name=$(awk -F'    ' '{ print $2 }' <<<"$line"); data=$(awk -F'    ' '{ print $4 }' <<<"$line")
        if [ "$name" = "(Default)" ]; then "$wine64" reg add "$2$key" /ve /d "$data" /f
        else "$wine64" reg add "$2$key" /v "$name" /d "$data" /f; fi >/dev/null 2>&1 ;;
    esac
  done
}
fold_progid() {  # fold_progid STATE_BEFORE
  local one copy one_before copy_before
  read -r one_before copy_before <<<"$1"
  read -r one copy <<<"$(progid_state)"
  if { [ "$one_before" = 1 ] && [ "$one" = 0 ]; } || { [ "$copy_before" = 1 ] && [ "$copy" = 0 ]; }; then
    "$wine64" reg delete "$progid_one" /f >/dev/null 2>&1
    "$wine64" reg delete "$progid_copy" /f >/dev/null 2>&1
  elif [ "$copy" = 1 ] && [ "$one" = 0 ]; then copy_key "$progid_copy" "$progid_one"
  elif [ "$one" = 1 ] && [ "$copy" = 0 ]; then copy_key "$progid_one" "$progid_copy"
  fi
}
# Each msiexec keeps a verbose log, and msi_detail says what a failed one did:
# its exit code (Wine hands on only the low byte: 67 is 1603, 82 is 1618, 194
# is 3010) and the last actions its log records. A run that hung (124) or that
# found another installation running (1618) is tried once more, as deployment
# tools do, and says so; anything else counts as it came.
msi_calls=0
msi_detail=
msi_once() {
  msi_calls=$((msi_calls + 1))
  msi_log="$WINEPREFIX/drive_c/qortest/msiexec-$msi_calls.log"
  timeout 180 "$wine64" msiexec "$@" /l*v "C:\\qortest\\msiexec-$msi_calls.log" >/dev/null 2>&1
}
msiexec() {
  local before rc
  before=$(progid_state)
  msi_once "$@"; rc=$?
  if [ $rc = 124 ] || [ $rc = 82 ]; then
    # The installation in the way is one whose processes have not ended yet:
    # the second try waits for them, as a second try at once would meet them again.
    wine_env_idle
    echo "# msiexec $* ended with $rc; tried once more when the prefix was idle"
    msi_once "$@"; rc=$?
  fi
  fold_progid "$before"
  msi_detail="exit code $rc; $(tr -d '\r' <"$msi_log" 2>/dev/null | grep -E 'Action ended|rror|ailed' | tail -n 3 | tr '\n' ' ')"
  return $rc
}
relay() {  # relay TAG OUTPUT RC WHAT: a program's checks counted as the tier's, and one for a silent stop
  local line
  while IFS= read -r line; do
    case $line in
      "ok - "*) passed=$((passed + 1)); echo "ok - $1: ${line#ok - }" ;;
      "not ok - "*) failed=$((failed + 1)); echo "not ok - $1: ${line#not ok - }" ;;
    esac
  done <<<"$2"
  grep -q '^ok - ' <<<"$2" && [ "$3" = "$(grep -c '^not ok - ' <<<"$2")" ]
  result $? "$1: $4" "exit code $3"
}
run_client() {  # run_client TAG: the script client's checks
  local out rc
  out=$(timeout 120 $cscript //nologo 'C:\qortest\execute_switch.js' 2>/dev/null | tr -d '\r'); rc=$?
  relay "$1" "$out" "$rc" "the script client ran to its end"
}
# A run of the installed DLL from the restore dialog, with a [JOURNAL] Path
# planted in the settings file that every user may write: the end-to-end
# program checks that the record goes to JOURNAL and notes the planted path.
run_planted() {  # run_planted TAG JOURNAL
  local out rc
  if [ -z "$odbc" ]; then result 1 "$1: the $arch MariaDB ODBC driver is at hand" "$odbc_missing"; return; fi
  out=$(timeout 180 $loader "C:\\qortest\\windows_e2e-$arch.exe" --planted-path "$2" "$odbc" "$sock" 'C:\qortest' \
    2>"$work/e2e.err" | tr -d '\r'); rc=$?
  relay "$1" "$out" "$rc" "the end-to-end program ran to its end"
}

winpath() { echo "Z:$(sed 's|/|\\|g' <<<"$1")"; }
use_arch() {  # use_arch ARCH: the tools, folders and packages of one architecture in the prefix
  arch=$1
  unix_pkg=$work/dist/QorERPSwitchTAXCategory-$version-$arch.msi
  unix_next=$work/next/QorERPSwitchTAXCategory-$next-$arch.msi
  unix_signed=$work/signed/QorERPSwitchTAXCategory-$version-$arch.msi
  pkg=$(winpath "$unix_pkg"); pkg_next=$(winpath "$unix_next"); pkg_signed=$(winpath "$unix_signed")
  if [ $arch = x64 ]; then
    reg="$wine64 reg"; regsvr="$wine64 regsvr32"; cscript="$wine64 cscript"; bits=64-bit
    loader=$wine64; odbc=$driver64
    folder='C:\Program Files\QorERPSwitchTAXCategory'; unix_folder="$WINEPREFIX/drive_c/Program Files/QorERPSwitchTAXCategory"
    syskind=win64; build_dll=build-win64/windows/QorERPSwitchTAXCategory.dll
  else
    reg="wine C:\\windows\\syswow64\\reg.exe"; regsvr="wine C:\\windows\\syswow64\\regsvr32.exe"
    cscript="wine C:\\windows\\syswow64\\cscript.exe"; bits=32-bit
    loader=wine; odbc=$driver32
    folder='C:\Program Files (x86)\QorERPSwitchTAXCategory'; unix_folder="$WINEPREFIX/drive_c/Program Files (x86)/QorERPSwitchTAXCategory"
    syskind=win32; build_dll=build-win32/windows/QorERPSwitchTAXCategory.dll
  fi
  dll="$folder\\QorERPSwitchTAXCategory.dll"
  ini=$unix_folder/QorERPSwitchTAXCategory.ini
  journal=$unix_folder/QorERPSwitchTAXCategory.log
  site=$unix_folder/QorERPSwitchTAXCategory.site.ini
}
site_path_is() {  # site_path_is VALUE: the site file's [JOURNAL] Path is VALUE, and it is the file's one Path
  [ -f "$site" ] && [ "$(tr -d '\r' <"$site" | sed -n '/^\[JOURNAL\]$/,/^\[/p' | grep -c '^Path=')" = 1 ] &&
    tr -d '\r' <"$site" | grep -qxF "Path=$1"
}
fresh_prefix() {
  wine_env_stop
  rm -rf "$work/prefix"
  wine_env_start "$work"; result $? "Xvfb and a fresh Wine prefix start"
  mkdir -p "$WINEPREFIX/drive_c/qortest"
  cp tests/windows/installer/execute_switch.js "$WINEPREFIX/drive_c/qortest/"
  cp build-win64/tests/windows/e2e/windows_e2e.exe "$WINEPREFIX/drive_c/qortest/windows_e2e-x64.exe"
  cp build-win32/tests/windows/e2e/windows_e2e.exe "$WINEPREFIX/drive_c/qortest/windows_e2e-x86.exe"
}
uninstall_entries() {  # uninstall_entries: how many entries "Programs and Features" shows for this architecture
  $reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s /v DisplayName 2>/dev/null | tr -d '\r' |
    grep -cF "QorERPSwitchTAXCategory ($bits)"
}

# The stand-in host's database for the runs of the installed DLL, on a
# throwaway server that the trap stops, and its watcher should this shell be
# killed outright. Wine's 32-bit ODBC needs a 32-bit driver (see the end-to-end tier).
QOR_DB_WATCH_PID=$$ bash scripts/mariadb-up.sh "$work/db" >"$work/mariadb-up.log" 2>&1 &&
  sock=$work/db/mysql.sock && source scripts/standin-databases.sh && standin_db_load "$sock" qor_e2e_restore
result $? "a throwaway MariaDB holds the stand-in host's database" "$(tail -3 "$work/mariadb-up.log")"
driver64=$(bash scripts/odbc-driver.sh 2>"$work/odbc.err") || driver64=
driver32=$(bash scripts/odbc-driver-i386.sh 2>"$work/odbc-i386.err") || driver32=
odbc_missing="$(tail -3 "$work/odbc.err" "$work/odbc-i386.err" 2>/dev/null | tr '\n' ' ')"

for arch in x64 x86; do
  fresh_prefix
  use_arch $arch

  # Per machine only, whatever the command line says.
  ! msiexec /i "$pkg" 'ALLUSERS=""' /qn && ! installed "$unix_pkg" && [ ! -e "$unix_folder" ]
  result $? "$arch: ALLUSERS=\"\" (per user) is refused"
  # Windows resolves this to a per-user install, which the package refuses;
  # Wine's installer knows no MSIINSTALLPERUSER and installs for the machine.
  if msiexec /i "$pkg" ALLUSERS=2 MSIINSTALLPERUSER=1 /qn; then
    installed "$unix_pkg" && has_value "HKLM\\Software\\Classes\\CLSID\\$clsid\\InprocServer32" /ve "$dll"
    result $? "$arch: ALLUSERS=2 MSIINSTALLPERUSER=1 is refused, or installs for the machine where it means that"
    msiexec /x "$pkg" /qn
  else
    ! installed "$unix_pkg"; result $? "$arch: ALLUSERS=2 MSIINSTALLPERUSER=1 is refused"
  fi

  # A silent install into the default folder, the journal's site-wide place given.
  site_place='\\server\audit\QorERPSwitchTAXCategory.log'
  msiexec /i "$pkg" "JOURNALPATH=$site_place" /qn; result $? "$arch: msiexec /i JOURNALPATH=... /qn installs $version" "$msi_detail"
  site_path_is "$site_place"; result $? "$arch: JOURNALPATH lands in the site file's [JOURNAL] Path" "$(tr -d '\r' <"$site" 2>&1 | tr '\n' ' ')"
  check "$arch: the DLL is in the program files folder of its architecture" test -f "$unix_folder/QorERPSwitchTAXCategory.dll"
  cmp -s "$ini" installer/QorERPSwitchTAXCategory.ini; result $? "$arch: the settings file holds the default rates"
  [ -f "$journal" ] && [ ! -s "$journal" ]; result $? "$arch: the journal is there, empty"
  check "$arch: ProgID names the class" has_value "HKCR\\$progid\\CLSID" /ve "$clsid"
  check "$arch: InprocServer32 is the installed DLL" has_value "HKCR\\CLSID\\$clsid\\InprocServer32" /ve "$dll"
  check "$arch: ThreadingModel is Apartment" has_value "HKCR\\CLSID\\$clsid\\InprocServer32" "/v ThreadingModel" Apartment
  check "$arch: the type library is registered" has_value "HKCR\\TypeLib\\$libid\\1.0\\0\\$syskind" /ve "$dll"
  product_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$(row_field "$unix_pkg" Property ProductCode 2)"
  has_value "$product_key" "/v InstallLocation" "$folder\\" && has_value "$product_key" "/v DisplayName" "QorERPSwitchTAXCategory ($bits)"
  result $? "$arch: Programs and Features shows the name with ($bits) and the folder"
  run_client "$arch after install"
  dump_registration "$work/by-package.txt"

  # A rebuild of the same version replaces it in place.
  msiexec /i "$pkg_signed" /qn; result $? "$arch: a rebuild of $version installs over $version" "$msi_detail"
  installed "$unix_signed" && ! installed "$unix_pkg" && [ "$(uninstall_entries)" = 1 ]
  result $? "$arch: the rebuild replaced it: one product, one entry in Programs and Features" "$(uninstall_entries) entries"
  run_client "$arch after the rebuild"
  site_path_is "$site_place"; result $? "$arch: the site file's Path survives a rebuild of the same version" "$(tr -d '\r' <"$site" 2>&1 | tr '\n' ' ')"

  # The administrator's own rates, a run's categories and journal, then the upgrade.
  printf '[NEWVATSNORMAL]\r\nVatHigh=24\r\nVatLow=13\r\nVatVLow=6\r\n[OLDTAXCATEGS]\r\nCategNormal=10\r\n' >"$ini"
  cp "$ini" "$work/edited.ini"
  printf '{"procedure":"NewVATApply","outcome":"committed"}\r\n' >"$journal"
  cp "$journal" "$work/journal.log"
  msiexec /i "$pkg_next" /qn; result $? "$arch: msiexec /i /qn installs $next over $version" "$msi_detail"
  installed "$unix_next" && ! installed "$unix_signed" && [ "$(uninstall_entries)" = 1 ]
  result $? "$arch: $next replaced $version: one product left"
  check "$arch: the edited settings file survives the upgrade" cmp -s "$ini" "$work/edited.ini"
  check "$arch: the journal survives the upgrade" cmp -s "$journal" "$work/journal.log"
  site_path_is "$site_place"; result $? "$arch: the site file's Path survives the upgrade to $next"
  run_client "$arch after upgrade"
  ! msiexec /i "$pkg" /qn; result $? "$arch: $version refuses to install over $next" "$msi_detail"
  installed "$unix_next" && ! installed "$unix_pkg"; result $? "$arch: the refused install changed nothing"

  # A repair that reinstalls every file keeps what the administrator and the runs wrote.
  rm -f "$unix_folder/QorERPSwitchTAXCategory.dll"
  msiexec /i "$pkg_next" REINSTALL=ALL REINSTALLMODE=a /qn; result $? "$arch: a repair (REINSTALL=ALL REINSTALLMODE=a) runs" "$msi_detail"
  check "$arch: the repair puts the DLL back" test -f "$unix_folder/QorERPSwitchTAXCategory.dll"
  check "$arch: the edited settings file survives the repair" cmp -s "$ini" "$work/edited.ini"
  check "$arch: the journal survives the repair" cmp -s "$journal" "$work/journal.log"
  site_path_is "$site_place"; result $? "$arch: the site file's Path survives the repair"
  # The place changed later: the package run again with the new JOURNALPATH,
  # the machine's registry rewritten too (m), and a later repair keeps it.
  moved_place='\\server\audit2\QorERPSwitchTAXCategory.log'
  msiexec /i "$pkg_next" REINSTALL=ALL REINSTALLMODE=amus "JOURNALPATH=$moved_place" /qn
  result $? "$arch: a repair with a new JOURNALPATH runs" "$msi_detail"
  msiexec /i "$pkg_next" REINSTALL=ALL REINSTALLMODE=a /qn
  site_path_is "$moved_place"; result $? "$arch: the new JOURNALPATH replaces the old and is kept by the next repair" "$(tr -d '\r' <"$site" 2>&1 | tr '\n' ' ')"
  # NONE clears the place (an empty JOURNALPATH is no value: the remembered
  # one would come back), and is what is remembered, so a later repair
  # keeps it cleared; a place given after it is taken again.
  msiexec /i "$pkg_next" REINSTALL=ALL REINSTALLMODE=amus JOURNALPATH=NONE /qn
  result $? "$arch: a repair with JOURNALPATH=NONE runs" "$msi_detail"
  site_path_is ""; result $? "$arch: JOURNALPATH=NONE leaves the site file's Path empty" "$(tr -d '\r' <"$site" 2>&1 | tr '\n' ' ')"
  msiexec /i "$pkg_next" REINSTALL=ALL REINSTALLMODE=a /qn
  site_path_is "" && has_value 'HKLM\Software\QorERPSwitchTAXCategory' "/v JournalPath" NONE
  result $? "$arch: ... and the next repair keeps it empty, NONE remembered" "$(tr -d '\r' <"$site" 2>&1 | tr '\n' ' ')"
  msiexec /i "$pkg_next" REINSTALL=ALL REINSTALLMODE=amus "JOURNALPATH=$moved_place" /qn
  site_path_is "$moved_place"; result $? "$arch: a place given after NONE is taken again" "$(tr -d '\r' <"$site" 2>&1 | tr '\n' ' ')"

  msiexec /x "$pkg_next" /qn; result $? "$arch: msiexec /x /qn uninstalls" "$msi_detail"
  check "$arch: the DLL is gone" test ! -e "$unix_folder/QorERPSwitchTAXCategory.dll"
  check "$arch: the edited settings file stays behind" cmp -s "$ini" "$work/edited.ini"
  check "$arch: the journal stays behind" cmp -s "$journal" "$work/journal.log"
  [ ! -e "$site" ] && ! $reg query 'HKLM\Software\QorERPSwitchTAXCategory' /v JournalPath >/dev/null 2>&1
  result $? "$arch: the site file and the remembered place go with the add-in"
  registered_nowhere; result $? "$arch: ProgID, class, interface and type library are gone from the registry"
  ! installed "$unix_next"; result $? "$arch: the product is no longer installed"

  # regsvr32 on the same DLL at the same path writes what the package wrote.
  mkdir -p "$unix_folder" && cp "$build_dll" "$unix_folder/"
  check "$arch: regsvr32 registers the DLL at the package's path" $regsvr /s "$dll"
  dump_registration "$work/by-regsvr32.txt"
  diff "$work/by-package.txt" "$work/by-regsvr32.txt" >"$work/registration.diff" && [ -s "$work/by-package.txt" ]
  result $? "$arch: the package and DllRegisterServer write the same keys and values" "$(head -c 600 "$work/registration.diff")"
  $regsvr /u /s "$dll" >/dev/null 2>&1
  registered_nowhere; result $? "$arch: regsvr32 /u alone leaves nothing registered"
  rm -f "$unix_folder/QorERPSwitchTAXCategory.dll"

  # A new install where the settings file and the journal are left: both kept as they are.
  msiexec /i "$pkg" /qn; result $? "$arch: reinstalls where a settings file and a journal were left" "$msi_detail"
  check "$arch: the left settings file is not overwritten" cmp -s "$ini" "$work/edited.ini"
  check "$arch: the left journal is not overwritten" cmp -s "$journal" "$work/journal.log"
  # The installed DLL, run: a [JOURNAL] Path planted in the settings file is
  # passed over for the journal beside it, and for the site-wide place once a
  # repair gives one.
  run_planted "$arch installed, no JOURNALPATH" "$folder\\QorERPSwitchTAXCategory.log"
  site_journal='C:\qortest\site\QorERPSwitchTAXCategory.log'
  mkdir -p "$WINEPREFIX/drive_c/qortest/site"
  msiexec /i "$pkg" REINSTALL=ALL REINSTALLMODE=amus "JOURNALPATH=$site_journal" /qn
  result $? "$arch: a repair gives a site-wide place in the prefix" "$msi_detail"
  cp "$journal" "$work/beside.log"
  run_planted "$arch installed, JOURNALPATH given" "$site_journal"
  check "$arch: ... and the journal beside the settings file is left as it was" cmp -s "$journal" "$work/beside.log"
  msiexec /x "$pkg" /qn

  # An install into the folder the administrator names; an upgrade without
  # INSTALLDIR stays there, one with INSTALLDIR moves.
  erp='C:\ERP\AddIn'; unix_erp=$WINEPREFIX/drive_c/ERP/AddIn
  moved='C:\ERP\Moved'; unix_moved=$WINEPREFIX/drive_c/ERP/Moved
  msiexec /i "$pkg" "INSTALLDIR=$erp" /qn; result $? "$arch: msiexec /i INSTALLDIR=... installs" "$msi_detail"
  check "$arch: the DLL is in INSTALLDIR" test -f "$unix_erp/QorERPSwitchTAXCategory.dll"
  tr -d '\r' <"$msi_log" | grep -q 'Action start.*CreateFolders'
  result $? "$arch: ... where the folder is made by the package's CreateFolders, which sets its lock"
  cmp -s "$unix_erp/QorERPSwitchTAXCategory.ini" installer/QorERPSwitchTAXCategory.ini
  result $? "$arch: the settings file is in INSTALLDIR"
  check "$arch: InprocServer32 is the DLL in INSTALLDIR" \
    has_value "HKCR\\CLSID\\$clsid\\InprocServer32" /ve "$erp\\QorERPSwitchTAXCategory.dll"
  run_client "$arch in INSTALLDIR"
  printf '{"procedure":"ERPDoActions"}\r\n' >"$unix_erp/QorERPSwitchTAXCategory.log"
  msiexec /i "$pkg_signed" /qn; result $? "$arch: a rebuild without INSTALLDIR installs over it" "$msi_detail"
  check "$arch: ... in the remembered folder" test -f "$unix_erp/QorERPSwitchTAXCategory.dll"
  check "$arch: ... and not in the default one" test ! -e "$unix_folder/QorERPSwitchTAXCategory.dll"
  msiexec /i "$pkg_next" "INSTALLDIR=$moved" /qn; result $? "$arch: an upgrade with INSTALLDIR=another folder installs" "$msi_detail"
  test -f "$unix_moved/QorERPSwitchTAXCategory.dll" && test ! -e "$unix_erp/QorERPSwitchTAXCategory.dll" &&
    has_value "HKCR\\CLSID\\$clsid\\InprocServer32" /ve "$moved\\QorERPSwitchTAXCategory.dll"
  result $? "$arch: INSTALLDIR on the command line wins over the remembered folder"
  cmp -s "$unix_moved/QorERPSwitchTAXCategory.ini" installer/QorERPSwitchTAXCategory.ini &&
    [ -f "$unix_moved/QorERPSwitchTAXCategory.log" ] && [ ! -s "$unix_moved/QorERPSwitchTAXCategory.log" ] &&
    grep -q ERPDoActions "$unix_erp/QorERPSwitchTAXCategory.log" && test -f "$unix_erp/QorERPSwitchTAXCategory.ini"
  result $? "$arch: the new folder gets the defaults and an empty journal, the old one keeps its own"
  run_client "$arch in the new folder"
  msiexec /x "$pkg_next" /qn; result $? "$arch: uninstalls from INSTALLDIR" "$msi_detail"
done

# Both architectures on one machine: one folder each, and removing one
# leaves the other working (the ProgID and the type library's name are one
# set of values for both).
fresh_prefix
use_arch x64
msiexec /i "$pkg" /qn; result $? "both: the x64 package installs" "$msi_detail"
use_arch x86
for spelling in 'c:\program files\qorerpswitchtaxcategory' 'C:\PROGRA~1\QorERPSwitchTAXCategory' \
    'C:/Program Files/QorERPSwitchTAXCategory' 'C:\Program Files\.\QorERPSwitchTAXCategory' \
    'C:\Program Files\ERP\..\QorERPSwitchTAXCategory'; do
  ! msiexec /i "$pkg" "INSTALLDIR=$spelling" /qn && ! installed "$unix_pkg"
  result $? "both: x86 into the x64 folder spelled $spelling is refused"
done
check "both: the refused install left the x64 DLL alone" test -f "$WINEPREFIX/drive_c/Program Files/QorERPSwitchTAXCategory/QorERPSwitchTAXCategory.dll"
msiexec /i "$pkg" /qn; result $? "both: the x86 package installs beside it" "$msi_detail"
use_arch x64
! msiexec /i "$pkg_next" 'INSTALLDIR=C:\PROGRAM FILES (X86)\QORERPSWITCHTAXCATEGORY\' /qn && installed "$unix_pkg"
result $? "both: an x64 upgrade into the x86 folder is refused and the x64 install stays"
run_client "both, x64"
use_arch x86
run_client "both, x86"
msiexec /x "$pkg" /qn; result $? "both: the x86 package uninstalls" "$msi_detail"
use_arch x64
check "both: after the x86 uninstall the ProgID still names the class" has_value "HKCR\\$progid\\CLSID" /ve "$clsid"
run_client "both, x64 after the x86 uninstall"
use_arch x86
msiexec /i "$pkg" /qn; result $? "both: the x86 package installs again" "$msi_detail"
use_arch x64
msiexec /x "$pkg" /qn; result $? "both: the x64 package uninstalls" "$msi_detail"
use_arch x86
run_client "both, x86 after the x64 uninstall"
msiexec /x "$pkg" /qn; result $? "both: the x86 package uninstalls last" "$msi_detail"
use_arch x64; registered_nowhere && { use_arch x86; registered_nowhere; }
result $? "both: the last uninstall leaves nothing registered in either view"

# The same with regsvr32: unregistering one architecture keeps the shared
# values while the other's class is registered.
for a in x64 x86; do
  use_arch $a
  mkdir -p "$unix_folder" && cp "$build_dll" "$unix_folder/"
  check "both: regsvr32 registers the $a DLL" $regsvr /s "$dll"
done
check "both: regsvr32 /u the x86 DLL" $regsvr /u /s "$dll"
use_arch x64
check "both: after regsvr32 /u of x86 the ProgID still names the class" has_value "HKCR\\$progid\\CLSID" /ve "$clsid"
check "both: ... and the type library keeps its name" has_value "HKCR\\TypeLib\\$libid\\1.0" /ve QorSwitchTAXCategory
run_client "both, x64 after regsvr32 /u of x86"
check "both: regsvr32 /u the x64 DLL" $regsvr /u /s "$dll"
registered_nowhere && { use_arch x86; registered_nowhere; }
result $? "both: the last regsvr32 /u leaves nothing registered in either view"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
