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
# string, CR LF at each end); prints the faults, or how many records passed.
# The tree's shared checker, tests/support/strict_journal_check.py, judges
# when there is one; until then, the few lines below.
strict_journal() {
  local shared
  shared=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/support/strict_journal_check.py
  if [ -f "$shared" ]; then python3 "$shared" "$@"; return; fi
  python3 - "$@" <<'PY'
import json, sys
def refuse(name):
    raise ValueError("the constant " + name + " is no JSON")
def strings(value):
    if isinstance(value, str):
        if any(0xD800 <= ord(c) <= 0xDFFF for c in value):
            raise ValueError("a lone surrogate")
    elif isinstance(value, list):
        for item in value: strings(item)
    elif isinstance(value, dict):
        for key, item in value.items(): strings(key); strings(item)
faults = records = 0
for name in sys.argv[1:]:
    lines = open(name, "rb").read().split(b"\r\n")
    if lines[-1] != b"":
        print("%s: the last line has no CR LF" % name); faults += 1
    for number, line in enumerate(lines[:-1], 1):
        try:
            record = json.loads(line.decode("utf-8"), parse_constant=refuse)
            if not isinstance(record, dict): raise ValueError("not an object")
            strings(record)
            records += 1
        except Exception as failure:
            print("%s line %d: %s" % (name, number, failure)); faults += 1
print("%d records" % records)
sys.exit(1 if faults else 0)
PY
}
