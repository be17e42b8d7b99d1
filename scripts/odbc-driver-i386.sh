#!/usr/bin/env bash
# Prints the path of a 32-bit MariaDB ODBC driver for the DRIVER= part of a
# 32-bit program's connection string. Debian's odbc-mariadb:i386 cannot be
# installed beside the amd64 one, so its package is downloaded and unpacked
# into build-win32/odbc-i386/ instead, once; its client library and the 32-bit
# driver manager come from `install-deps.sh db32`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dest=${QOR_ODBC_I386_DIR:-$root/build-win32/odbc-i386}
lib=$dest/usr/lib/i386-linux-gnu/odbc/libmaodbc.so

if [ ! -e "$lib" ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "odbc-driver-i386: the i386 architecture is not enabled (install-deps.sh windows adds it)" >&2
    exit 1
  fi
  mkdir -p "$dest/debs"
  # apt-get download writes into the current folder, and reads the package
  # lists as they stand: refresh them once if they do not know the package.
  # As root, apt hands the download to its _apt user, who cannot write a folder of the build.
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; sandbox=(); else SUDO=; sandbox=(-o APT::Sandbox::User=root); fi
  fetch() { (cd "$dest/debs" && apt-get download -q "${sandbox[@]}" odbc-mariadb:i386) >&2; }
  if ! fetch; then
    $SUDO apt-get update -q >&2 || true
    fetch || { echo "odbc-driver-i386: apt-get download odbc-mariadb:i386 failed" >&2; exit 1; }
  fi
  deb=$(find "$dest/debs" -name 'odbc-mariadb_*_i386.deb' | sort | tail -n 1)
  dpkg-deb -x "$deb" "$dest"
fi
if [ ! -e "$lib" ]; then
  echo "odbc-driver-i386: the unpacked package holds no $lib" >&2
  exit 1
fi
# A driver whose client library or driver manager is missing loads nowhere.
if missing=$(LC_ALL=C ldd "$lib" 2>/dev/null | grep 'not found'); then
  echo "odbc-driver-i386: $lib lacks: $missing (install-deps.sh db32 installs them)" >&2
  exit 1
fi
echo "$lib"
