#!/usr/bin/env bash
# Every test tier: installs what is missing, builds, runs. Stops at the first
# tier that fails; ends with one line that adds up every tier's checks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
passed=0
failed=0

# Runs one tier, showing its output, and adds its counts: ctest's
# "... N tests failed out of M" or a tier's own "N passed, M failed".
tier() {
  local name=$1; shift
  echo "== $name"
  "$@" 2>&1 | tee "$logs/tier.log"
  local line
  while read -r line; do
    if [[ $line =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
      failed=$((failed + BASH_REMATCH[1])); passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
    elif [[ $line =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
      passed=$((passed + BASH_REMATCH[1])); failed=$((failed + BASH_REMATCH[2]))
    fi
  done < <(tr -d '\r' < "$logs/tier.log")
}

bash scripts/install-deps.sh native db
bash scripts/build-native.sh

tier "unit and database tiers (ctest)" ctest --test-dir build --output-on-failure -j "$(nproc)"
tier "native tiers again under AddressSanitizer and UndefinedBehaviorSanitizer" bash scripts/test-sanitizers.sh
tier "fuzzing the parsers (bounded)" bash scripts/fuzz.sh
tier "windows tier (mingw build under Wine)" bash scripts/test-windows.sh
tier "Win32 forms under Wine and Xvfb" bash scripts/test-win32-forms.sh
tier "installer packages under Wine's msiexec" bash scripts/test-installer.sh

tier "Windows end-to-end: the three dialogs on MariaDB through Wine's ODBC" bash scripts/test-windows-e2e.sh

echo "== all tiers"
echo "$passed passed, $failed failed"
