#!/usr/bin/env bash
# Every test tier: installs what is missing, builds, runs. Exits non-zero on
# the first tier that fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh native db
bash scripts/build-native.sh

echo "== unit and database tiers (ctest)"
ctest --test-dir build --output-on-failure -j "$(nproc)"

echo "== native tiers again under AddressSanitizer and UndefinedBehaviorSanitizer"
bash scripts/test-sanitizers.sh

echo "== fuzzing the parsers (bounded)"
bash scripts/fuzz.sh

echo "== windows tier (mingw build under Wine)"
bash scripts/test-windows.sh

echo "== Win32 forms under Wine and Xvfb"
bash scripts/test-win32-forms.sh

echo "== Windows end-to-end: the three dialogs on MariaDB through Wine's ODBC"
bash scripts/test-windows-e2e.sh
