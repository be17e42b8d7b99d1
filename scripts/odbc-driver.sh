#!/usr/bin/env bash
# Prints the DRIVER= value of the MariaDB ODBC driver for a connection
# string: the registered name "{MariaDB Unicode}" when unixODBC knows it,
# else the path of the driver library.
set -euo pipefail
if odbcinst -q -d 2>/dev/null | grep -qx '\[MariaDB Unicode\]'; then
  echo '{MariaDB Unicode}'
  exit 0
fi
lib=$(find /usr/lib /usr/local/lib -name libmaodbc.so 2>/dev/null | head -n 1)
if [ -z "$lib" ]; then
  echo "odbc-driver: the MariaDB ODBC driver (odbc-mariadb) is not installed" >&2
  exit 1
fi
echo "$lib"
