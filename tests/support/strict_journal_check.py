#!/usr/bin/env python3
"""Checks journal files as the strictest reader would read them.

    strict_journal_check.py [--paired PROGRAM] FILE...

Every line of every FILE must be one JSON object, ended by CR LF, in UTF-8
that holds no encoded surrogate, and every string in it (keys included) must
be free of lone surrogates, which an escape like \\ud800 can bring in. NaN,
Infinity and repeated keys are refused. Prints one line for each fault and
exits 1 when there is any, 0 when every record passes; exits 2 when a file
cannot be read.

With --paired PROGRAM, the records of PROGRAM's runs must also pair up in
each file as a run that commits writes them: a committed outcome has, on an
earlier line of the same file, the record that the run had begun (its id,
"begun": true and no outcome), unless it notes that record as missed; and
every begun record is followed by its outcome's.
"""
import json
import sys


def refuse_constant(name):
    raise ValueError("the constant " + name + " is no JSON")


def refuse_repeats(pairs):
    seen = {}
    for key, value in pairs:
        if key in seen:
            raise ValueError("the key " + ascii(key) + " is repeated")
        seen[key] = value
    return seen


def lone_surrogate(value):
    """The first string in value (keys included) that holds a lone surrogate."""
    if isinstance(value, str):
        return value if any(0xD800 <= ord(c) <= 0xDFFF for c in value) else None
    if isinstance(value, dict):
        for key, item in value.items():
            found = lone_surrogate(key) or lone_surrogate(item)
            if found is not None:
                return found
    if isinstance(value, list):
        for item in value:
            found = lone_surrogate(item)
            if found is not None:
                return found
    return None


def faults_of(data, records=None):
    faults = []
    if not data:
        return ["the file is empty"]
    lines = data.split(b"\n")
    if lines[-1] != b"":
        faults.append("line %d: the last record has no line end" % len(lines))
    else:
        lines.pop()
    for number, raw in enumerate(lines, start=1):
        if not raw.endswith(b"\r"):
            faults.append("line %d: not ended by CR LF" % number)
        else:
            raw = raw[:-1]
        try:
            text = raw.decode("utf-8", errors="strict")
        except UnicodeDecodeError as why:
            faults.append("line %d: not UTF-8 (%s)" % (number, why))
            continue
        try:
            record = json.loads(text, parse_constant=refuse_constant, object_pairs_hook=refuse_repeats)
        except ValueError as why:
            faults.append("line %d: not JSON (%s): %s" % (number, why, ascii(text[:200])))
            continue
        if not isinstance(record, dict):
            faults.append("line %d: not an object" % number)
            continue
        found = lone_surrogate(record)
        if found is not None:
            faults.append("line %d: a lone surrogate in %s" % (number, ascii(found)))
        if records is not None:
            records.append((number, record))
    return faults


def unpaired(records, program):
    """The faults of program's runs whose two records do not pair up."""
    faults = []
    begun = {}
    for number, record in records:
        if record.get("program") != program:
            continue
        run = record.get("id")
        if not isinstance(run, str) or len(run) != 32:
            faults.append("line %d: a run's record without an id of 32 digits" % number)
            continue
        if "begun" in record:
            if record["begun"] is not True or "outcome" in record:
                faults.append("line %d: a begun record must say \"begun\": true and have no outcome" % number)
            elif run in begun:
                faults.append("line %d: the run %s has begun twice (line %d)" % (number, run, begun[run]))
            else:
                begun[run] = number
            continue
        if begun.pop(run, None) is None and record.get("outcome") == "committed" \
                and "begun" not in record.get("missed", []):
            faults.append("line %d: a committed run (%s) with no begun record before it" %
                          (number, record.get("procedure")))
    for run, number in sorted(begun.items(), key=lambda item: item[1]):
        faults.append("line %d: the run %s has begun and no outcome follows" % (number, run))
    return faults


def main(paths):
    program = None
    if paths[:1] == ["--paired"]:
        if len(paths) < 2:
            paths = []
        else:
            program, paths = paths[1], paths[2:]
    if not paths:
        print("usage: strict_journal_check.py [--paired PROGRAM] FILE...", file=sys.stderr)
        return 2
    failed = False
    for path in paths:
        try:
            with open(path, "rb") as journal:
                data = journal.read()
        except OSError as why:
            print("%s: cannot be read (%s)" % (path, why))
            return 2
        records = [] if program is not None else None
        faults = faults_of(data, records)
        if program is not None:
            faults += unpaired(records, program)
        for fault in faults:
            failed = True
            print("%s: %s" % (path, fault))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
