#!/usr/bin/env bash
# Builds the Windows Installer packages of the add-in, one per architecture:
#   dist/QorERPSwitchTAXCategory-VERSION-x64.msi and ...-x86.msi
# Options:
#   --sign CERT.pfx   signs the DLLs and the packages (Authenticode); the
#                     certificate's password comes from QOR_SIGN_PASSWORD or a
#                     prompt, never from the command line
#   --version X.Y.Z   product version (default 2.8.0); the DLL's file version
#                     and the journal's are X.Y.Z.0
#   --out DIR         where the packages go (default dist/)
#   --help-url URL    the help link of "Programs and Features" (default: the
#                     README's section for the engineer who deploys the add-in)
# QOR_SIGN_TIMESTAMP=URL adds a timestamp from that server to each signature.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

usage="usage: package.sh [--sign CERT.pfx] [--version X.Y.Z] [--out DIR] [--help-url URL]"
version=2.8.0
out=$root/dist
cert=
help_url=README.md#for-the-engineer-who-deploys-the-add-in
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
  case $1 in
    --sign) cert=$(realpath "$2"); shift 2 ;;
    --version) version=$2; shift 2 ;;
    --out) out=$(realpath -m "$2"); shift 2 ;;
    --help-url) help_url=$2; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
# Windows Installer reads a product version as major.minor.build, at most
# 255.255.65535, and compares nothing beyond it.
if ! [[ $version =~ ^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)$ ]] ||
   [ ${#BASH_REMATCH[1]} -gt 3 ] || [ "${BASH_REMATCH[1]}" -gt 255 ] ||
   [ ${#BASH_REMATCH[2]} -gt 3 ] || [ "${BASH_REMATCH[2]}" -gt 255 ] ||
   [ ${#BASH_REMATCH[3]} -gt 5 ] || [ "${BASH_REMATCH[3]}" -gt 65535 ]; then
  echo "package.sh: --version takes X.Y.Z (at most 255.255.65535), not '$version'" >&2
  exit 2
fi

bash scripts/install-deps.sh package windows
QOR_VERSION=$version bash scripts/build-windows.sh >/dev/null

password=
if [ -n "$cert" ]; then
  if [ -n "${QOR_SIGN_PASSWORD+set}" ]; then
    password=$QOR_SIGN_PASSWORD
  else
    read -rsp "Password of $(basename "$cert"): " password </dev/tty; echo >&2
  fi
fi
# The password reaches osslsigncode through a pipe, so no process list or log shows it.
sign() {  # sign IN OUT DESCRIPTION
  local ts=()
  [ -n "${QOR_SIGN_TIMESTAMP:-}" ] && ts=(-ts "$QOR_SIGN_TIMESTAMP")
  osslsigncode sign -pkcs12 "$cert" -readpass <(printf '%s' "$password") -h sha256 -n "$3" \
    "${ts[@]}" -in "$1" -out "$2" >/dev/null
}

add_bits() {  # add_bits PACKAGE COMPONENT BITS: ORs BITS into the component's Attributes, keeping the others
  local attributes
  attributes=$(msiinfo export "$1" Component | tr -d '\r' | awk -F'\t' -v k="$2" 'NR > 3 && $1 == k { print $4 }')
  [ -n "$attributes" ] || { echo "package.sh: no $2 component in $1" >&2; exit 1; }
  msibuild "$1" -q "UPDATE Component SET Attributes = $((attributes | $3)) WHERE Component = '$2'"
}

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$out"
for arch in x64 x86; do
  [ $arch = x64 ] && build=build-win64 || build=build-win32
  dir=$stage/$arch
  mkdir -p "$dir"
  if [ -n "$cert" ]; then
    sign "$build/windows/QorERPSwitchTAXCategory.dll" "$dir/QorERPSwitchTAXCategory.dll" QorERPSwitchTAXCategory
  else
    cp "$build/windows/QorERPSwitchTAXCategory.dll" "$dir/"
  fi
  cp installer/QorERPSwitchTAXCategory.ini installer/QorERPSwitchTAXCategory.site.ini "$dir/"
  : >"$dir/QorERPSwitchTAXCategory.log"
  python3 installer/make_wxs.py --arch $arch --version "$version" --dll "$dir/QorERPSwitchTAXCategory.dll" \
    --settings "$dir/QorERPSwitchTAXCategory.ini" --journal "$dir/QorERPSwitchTAXCategory.log" \
    --site "$dir/QorERPSwitchTAXCategory.site.ini" --help-url "$help_url" --edits "$dir/edits.sql" "$dir/package.wxs"
  # wixl warns on stderr about attributes it does not know; the package is checked below.
  (cd "$dir" && wixl -a $arch -o package.msi package.wxs 2>wixl.log) || { cat "$dir/wixl.log" >&2; exit 1; }

  # What wixl cannot write: the edits make_wxs.py lists ...
  while IFS= read -r statement; do
    msibuild "$dir/package.msi" -q "$statement" || { echo "package.sh: $arch: failed: $statement" >&2; exit 1; }
  done <"$dir/edits.sql"
  # ... the settings file and the journal, installed only where none exists
  # and kept on upgrade, repair and uninstall (Permanent 16, NeverOverwrite
  # 128) ...
  add_bits "$dir/package.msi" Settings $((16 | 128))
  add_bits "$dir/package.msi" Journal $((16 | 128))
  # ... and the users who run the add-in may write the settings file and add
  # to the journal, never touch the folder of the DLL. The journal's rights
  # are spelled in hex, read 0x1, append 0x4, read attributes and extended
  # attributes 0x88, read control and synchronize 0x120000, without write
  # data 0x2 or delete 0x10000 (a generic write would allow a rewrite), and
  # protected, so that a folder that grants Users more (an INSTALLDIR outside
  # Program Files) does not hand it down.
  msibuild "$dir/package.msi" -i installer/MsiLockPermissionsEx.idt
  # The site-wide file's [JOURNAL] Path comes from JOURNALPATH through the
  # installer's own IniFile table (wixl writes none), written after the
  # files and taken away before them, at the standard actions' places.
  msibuild "$dir/package.msi" -i installer/IniFile.idt
  for action in RemoveIniValues:3100 WriteIniValues:5100; do
    msibuild "$dir/package.msi" -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('${action%:*}', ${action#*:})"
  done

  target=$out/QorERPSwitchTAXCategory-$version-$arch.msi
  if [ -n "$cert" ]; then
    rm -f "$target"
    sign "$dir/package.msi" "$target" "QorERPSwitchTAXCategory $version ($arch)"
  else
    cp "$dir/package.msi" "$target"
  fi
  echo "$target"
done
