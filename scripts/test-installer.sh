#!/usr/bin/env bash
# Installer tier: the Windows Installer packages of both architectures, built
# and checked as tables, then installed, upgraded and removed by Wine's
# msiexec in a fresh throwaway prefix per architecture. One line per check,
# then "N passed, M failed"; exits non-zero when anything failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/wine-env.sh

bash scripts/install-deps.sh package windows || exit 2
work=$(mktemp -d /tmp/qor-installer.XXXXXX)
trap 'wine_env_stop; rm -rf "$work"' EXIT

source "$root/scripts/tier-checks.sh"
table() {  # table PACKAGE TABLE: its rows, without the three header lines
  msiinfo export "$1" "$2" 2>/dev/null | tr -d '\r' | tail -n +4
}
row_field() {  # row_field PACKAGE TABLE KEY COLUMN
  table "$1" "$2" | awk -F'\t' -v k="$3" -v c="$4" '$1 == k { print $c }'
}

# The packages: the release, a later version for the upgrade, and a signed one.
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

for arch in x64 x86; do
  pkg=$work/dist/QorERPSwitchTAXCategory-$version-$arch.msi
  signed=$work/signed/QorERPSwitchTAXCategory-$version-$arch.msi
  [ $arch = x64 ] && bit64=256 || bit64=0
  check "$arch: the package is named by version and architecture" test -s "$pkg"
  [ "$(row_field "$pkg" Property ProductVersion 2)" = $version ]; result $? "$arch: ProductVersion is $version"
  [ "$(row_field "$pkg" Property ALLUSERS 2)" = 1 ]; result $? "$arch: installs per machine"
  got=$(row_field "$pkg" Component Settings 4)
  [ "$got" = $((bit64 | 16 | 128)) ]; result $? "$arch: the settings component is Permanent and NeverOverwrite" "Attributes=$got"
  got=$(row_field "$pkg" Component AddIn 4)
  [ "$got" = $bit64 ]; result $? "$arch: the DLL's component keeps its own attributes" "Attributes=$got"
  rows=$(table "$pkg" MsiLockPermissionsEx)
  [ "$rows" = "$(printf 'SettingsUsersReadWrite\tSettingsIni\tFile\tD:(A;;GRGW;;;BU)(A;;GA;;;BA)(A;;GA;;;SY)\t')" ]
  result $? "$arch: local Users may read and write the settings file, and nothing else" "$rows"
  ! msiinfo tables "$pkg" 2>/dev/null | tr -d '\r' | grep -qx SelfReg && [ -z "$(table "$pkg" CustomAction)" ] &&
    ! table "$pkg" InstallExecuteSequence | grep -q '^SelfReg'
  result $? "$arch: the package never runs the DLL to register it"
  [ "$(row_field "$pkg" Property UpgradeCode 2)" = "$(row_field "$work/next/QorERPSwitchTAXCategory-$next-$arch.msi" Property UpgradeCode 2)" ]
  result $? "$arch: the upgrade code is the same in every version"
  table "$pkg" LaunchCondition | grep -q "^NOT WIX_DOWNGRADE_DETECTED	A newer version"
  result $? "$arch: an older package refuses to install over a newer one, with a message"

  check "$arch: the signed package's signature verifies" osslsigncode verify -CAfile "$work/cert.pem" -in "$signed"
  rm -rf "$work/extract" && mkdir -p "$work/extract"
  (cd "$work/extract" && msiextract "$signed" >/dev/null 2>&1)
  dll=$(find "$work/extract" -name QorERPSwitchTAXCategory.dll | head -n1)
  check "$arch: the DLL inside the signed package is signed" osslsigncode verify -CAfile "$work/cert.pem" -in "$dll"
  ! osslsigncode verify -CAfile "$work/cert.pem" -in "$pkg" >/dev/null 2>&1
  result $? "$arch: the unsigned package carries no signature"
done
[ "$(row_field "$work/dist/QorERPSwitchTAXCategory-$version-x64.msi" Property UpgradeCode 2)" != \
  "$(row_field "$work/dist/QorERPSwitchTAXCategory-$version-x86.msi" Property UpgradeCode 2)" ]
result $? "each architecture has its own upgrade code"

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
msiexec() { timeout 180 "$wine64" msiexec "$@" >/dev/null 2>&1; }
run_client() {  # run_client TAG: the script client's checks, and one for a silent stop
  local out rc line
  out=$(timeout 120 $cscript //nologo 'C:\qortest\execute_switch.js' 2>/dev/null | tr -d '\r'); rc=$?
  while IFS= read -r line; do
    case $line in
      "ok - "*) passed=$((passed + 1)); echo "ok - $1: ${line#ok - }" ;;
      "not ok - "*) failed=$((failed + 1)); echo "not ok - $1: ${line#not ok - }" ;;
    esac
  done <<<"$out"
  grep -q '^ok - ' <<<"$out" && [ "$rc" = "$(grep -c '^not ok - ' <<<"$out")" ]
  result $? "$1: the script client ran to its end" "exit code $rc"
}

for arch in x64 x86; do
  wine_env_stop
  rm -rf "$work/prefix"
  wine_env_start "$work"
  pkg=Z:$(sed 's|/|\\|g' <<<"$work/dist/QorERPSwitchTAXCategory-$version-$arch.msi")
  pkg_next=Z:$(sed 's|/|\\|g' <<<"$work/next/QorERPSwitchTAXCategory-$next-$arch.msi")
  unix_pkg=$work/dist/QorERPSwitchTAXCategory-$version-$arch.msi
  unix_next=$work/next/QorERPSwitchTAXCategory-$next-$arch.msi
  if [ $arch = x64 ]; then
    reg="$wine64 reg"; regsvr="$wine64 regsvr32"; cscript="$wine64 cscript"
    folder='C:\Program Files\QorERPSwitchTAXCategory'; unix_folder="$WINEPREFIX/drive_c/Program Files/QorERPSwitchTAXCategory"
    syskind=win64; build_dll=build-win64/windows/QorERPSwitchTAXCategory.dll
  else
    reg="wine C:\\windows\\syswow64\\reg.exe"; regsvr="wine C:\\windows\\syswow64\\regsvr32.exe"
    cscript="wine C:\\windows\\syswow64\\cscript.exe"
    folder='C:\Program Files (x86)\QorERPSwitchTAXCategory'; unix_folder="$WINEPREFIX/drive_c/Program Files (x86)/QorERPSwitchTAXCategory"
    syskind=win32; build_dll=build-win32/windows/QorERPSwitchTAXCategory.dll
  fi
  dll="$folder\\QorERPSwitchTAXCategory.dll"
  ini=$unix_folder/QorERPSwitchTAXCategory.ini
  mkdir -p "$WINEPREFIX/drive_c/qortest"
  cp tests/windows/installer/execute_switch.js "$WINEPREFIX/drive_c/qortest/"

  # A silent install into the default folder.
  msiexec /i "$pkg" /qn; result $? "$arch: msiexec /i /qn installs $version"
  check "$arch: the DLL is in the program files folder of its architecture" test -f "$unix_folder/QorERPSwitchTAXCategory.dll"
  cmp -s "$ini" installer/QorERPSwitchTAXCategory.ini; result $? "$arch: the settings file holds the default rates"
  check "$arch: ProgID names the class" has_value "HKCR\\$progid\\CLSID" /ve "$clsid"
  check "$arch: InprocServer32 is the installed DLL" has_value "HKCR\\CLSID\\$clsid\\InprocServer32" /ve "$dll"
  check "$arch: ThreadingModel is Apartment" has_value "HKCR\\CLSID\\$clsid\\InprocServer32" "/v ThreadingModel" Apartment
  check "$arch: the type library is registered" has_value "HKCR\\TypeLib\\$libid\\1.0\\0\\$syskind" /ve "$dll"
  run_client "$arch after install"
  dump_registration "$work/by-package.txt"

  # The administrator's own rates and a run's categories, then the upgrade.
  printf '[NEWVATSNORMAL]\r\nVatHigh=24\r\nVatLow=13\r\nVatVLow=6\r\n[OLDTAXCATEGS]\r\nCategNormal=10\r\n' >"$ini"
  cp "$ini" "$work/edited.ini"
  msiexec /i "$pkg_next" /qn; result $? "$arch: msiexec /i /qn installs $next over $version"
  installed "$unix_next" && ! installed "$unix_pkg"; result $? "$arch: $next replaced $version: one product left"
  check "$arch: the upgrade stays in the same folder" test -f "$unix_folder/QorERPSwitchTAXCategory.dll"
  check "$arch: the edited settings file survives the upgrade" cmp -s "$ini" "$work/edited.ini"
  run_client "$arch after upgrade"
  ! msiexec /i "$pkg" /qn; result $? "$arch: $version refuses to install over $next"
  installed "$unix_next" && ! installed "$unix_pkg"; result $? "$arch: the refused install changed nothing"

  msiexec /x "$pkg_next" /qn; result $? "$arch: msiexec /x /qn uninstalls"
  check "$arch: the DLL is gone" test ! -e "$unix_folder/QorERPSwitchTAXCategory.dll"
  check "$arch: the edited settings file stays behind" cmp -s "$ini" "$work/edited.ini"
  registered_nowhere; result $? "$arch: ProgID, class, interface and type library are gone from the registry"
  ! installed "$unix_next"; result $? "$arch: the product is no longer installed"

  # regsvr32 on the same DLL at the same path writes what the package wrote.
  mkdir -p "$unix_folder" && cp "$build_dll" "$unix_folder/"
  check "$arch: regsvr32 registers the DLL at the package's path" $regsvr /s "$dll"
  dump_registration "$work/by-regsvr32.txt"
  diff "$work/by-package.txt" "$work/by-regsvr32.txt" >"$work/registration.diff" && [ -s "$work/by-package.txt" ]
  result $? "$arch: the package and DllRegisterServer write the same keys and values" "$(head -c 600 "$work/registration.diff")"
  $regsvr /u /s "$dll" >/dev/null 2>&1
  rm -f "$unix_folder/QorERPSwitchTAXCategory.dll"

  # A new install where the settings file is left: the file is kept as it is.
  msiexec /i "$pkg" /qn; result $? "$arch: reinstalls where a settings file was left"
  check "$arch: the left settings file is not overwritten" cmp -s "$ini" "$work/edited.ini"
  msiexec /x "$pkg" /qn

  # An install into the folder the administrator names.
  msiexec /i "$pkg" 'INSTALLDIR=C:\ERP\AddIn' /qn; result $? "$arch: msiexec /i INSTALLDIR=... installs"
  check "$arch: the DLL is in INSTALLDIR" test -f "$WINEPREFIX/drive_c/ERP/AddIn/QorERPSwitchTAXCategory.dll"
  cmp -s "$WINEPREFIX/drive_c/ERP/AddIn/QorERPSwitchTAXCategory.ini" installer/QorERPSwitchTAXCategory.ini
  result $? "$arch: the settings file is in INSTALLDIR"
  check "$arch: InprocServer32 is the DLL in INSTALLDIR" \
    has_value "HKCR\\CLSID\\$clsid\\InprocServer32" /ve 'C:\ERP\AddIn\QorERPSwitchTAXCategory.dll'
  run_client "$arch in INSTALLDIR"
  msiexec /x "$pkg" /qn; result $? "$arch: uninstalls from INSTALLDIR"
done

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
