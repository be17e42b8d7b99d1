#!/usr/bin/env python3
"""Checks journal files as the strictest reader would read them.

    strict_journal_check.py FILE...

Every line of every FILE must be one JSON object, ended by CR LF, in UTF-8
that holds no encoded surrogate, and every string in it (keys included) must
be free of lone surrogates, which an escape like \\ud800 can bring in. NaN,
Infinity and repeated keys are refused. Prints one line for each fault and
exits 1 when there is any, 0 when every record passes; exits 2 when a file
cannot be read.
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


def faults_of(data):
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
    return faults


def main(paths):
    if not paths:
        print("usage: strict_journal_check.py FILE...", file=sys.stderr)
        return 2
    failed = False
    for path in paths:
        try:
            with open(path, "rb") as journal:
                data = journal.read()
        except OSError as why:
            print("%s: cannot be read (%s)" % (path, why))
            return 2
        for fault in faults_of(data):
            failed = True
            print("%s: %s" % (path, fault))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
