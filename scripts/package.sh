#!/usr/bin/env bash
# Builds the Windows Installer packages of the add-in, one per architecture:
#   dist/QorERPSwitchTAXCategory-VERSION-x64.msi and ...-x86.msi
# Options:
#   --sign CERT.pfx   signs the DLLs and the packages (Authenticode); the
#                     certificate's password comes from QOR_SIGN_PASSWORD or a
#                     prompt, never from the command line
#   --version X.Y.Z   product version (default 2.8.0)
#   --out DIR         where the packages go (default dist/)
# QOR_SIGN_TIMESTAMP=URL adds a timestamp from that server to each signature.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

version=2.8.0
out=$root/dist
cert=
while [ $# -gt 0 ]; do
  case $1 in
    --sign) cert=$(realpath "$2"); shift 2 ;;
    --version) version=$2; shift 2 ;;
    --out) out=$(realpath -m "$2"); shift 2 ;;
    *) echo "usage: package.sh [--sign CERT.pfx] [--version X.Y.Z] [--out DIR]" >&2; exit 2 ;;
  esac
done

bash scripts/install-deps.sh package windows
bash scripts/build-windows.sh >/dev/null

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
  cp installer/QorERPSwitchTAXCategory.ini "$dir/"
  python3 installer/make_wxs.py --arch $arch --version "$version" --dll "$dir/QorERPSwitchTAXCategory.dll" \
    --settings "$dir/QorERPSwitchTAXCategory.ini" "$dir/package.wxs"
  # wixl warns on stderr about attributes it does not know; the package is checked below.
  (cd "$dir" && wixl -a $arch -o package.msi package.wxs 2>wixl.log) || { cat "$dir/wixl.log" >&2; exit 1; }

  # What wixl cannot write. The settings file is installed only where none
  # exists and stays on upgrade and uninstall (Permanent 16, NeverOverwrite
  # 128, the other bits kept) ...
  attributes=$(msiinfo export "$dir/package.msi" Component | tr -d '\r' | awk -F'\t' '$1 == "Settings" { print $4 }')
  [ -n "$attributes" ] || { echo "package.sh: no Settings component in the $arch package" >&2; exit 1; }
  msibuild "$dir/package.msi" -q "UPDATE Component SET Attributes = $((attributes | 16 | 128)) WHERE Component = 'Settings'"
  # ... and the users who run the add-in may write that one file, never the folder of the DLL.
  msibuild "$dir/package.msi" -i installer/MsiLockPermissionsEx.idt

  target=$out/QorERPSwitchTAXCategory-$version-$arch.msi
  if [ -n "$cert" ]; then
    rm -f "$target"
    sign "$dir/package.msi" "$target" "QorERPSwitchTAXCategory $version ($arch)"
  else
    cp "$dir/package.msi" "$target"
  fi
  echo "$target"
done
