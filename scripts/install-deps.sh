#!/usr/bin/env bash
# Installs the Debian packages a group of the project needs, only when some
# are missing: `install-deps.sh native db windows`.
set -euo pipefail

packages_for() {
  case "$1" in
    native)  echo "cmake make g++ libgtest-dev pkg-config python3" ;;
    # With the browser and the PDF reader that print and read back the check's report.
    db)      echo "mariadb-server mariadb-client odbc-mariadb unixodbc odbcinst unixodbc-dev pkg-config chromium poppler-utils fonts-dejavu-core" ;;
    windows) echo "mingw-w64 mingw-w64-tools libwine-dev wine wine64 wine32:i386 xvfb xauth imagemagick x11-utils xdotool python3" ;;
    # The 32-bit driver manager and client library for the x86 end-to-end run; the 32-bit
    # MariaDB driver itself conflicts with the 64-bit one, so odbc-driver-i386.sh unpacks it.
    db32)    echo "libodbc2:i386 libodbcinst2:i386 libmariadb3:i386" ;;
    fuzz)    echo "clang libclang-rt-14-dev" ;;
    package) echo "wixl msitools osslsigncode openssl python3" ;;
    *) echo "unknown package group: $1" >&2; exit 2 ;;
  esac
}

missing=()
for group in "$@"; do
  for p in $(packages_for "$group"); do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
for p in "${missing[@]}"; do
  if [[ "$p" == *:i386 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
done
echo "Installing: ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
