# Sourced by the tiers that print a line per check and end with
# "N passed, M failed": the two counters and the two ways to count.
passed=0
failed=0
result() {  # result STATUS NAME [DETAIL]: passes when STATUS is 0
  if [ "$1" = 0 ]; then passed=$((passed + 1)); echo "ok - $2"
  else failed=$((failed + 1)); echo "not ok - $2${3:+: $3}"; fi
}
check() {  # check NAME COMMAND...: passes when the command succeeds
  local name=$1; shift
  "$@" >/dev/null 2>&1; result $? "$name"
}
# strict_journal FILE...: every line of each journal file is one JSON object
# that the strictest reader takes (no NaN or Infinity, no lone surrogate in a
# string, CR LF at each end); the tree's one checker prints the faults.
# strict_journal --paired PROGRAM FILE... also pairs PROGRAM's begun and
# outcome records by id in each file.
strict_journal() {
  python3 "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/support/strict_journal_check.py" "$@"
}
