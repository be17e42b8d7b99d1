#!/usr/bin/env python3
"""Reads registry_entries.txt with the identifiers of the IDL filled in.

As a program it writes the C++ header of DllRegisterServer:
  registry_table.py ENTRIES IDL SYSKIND OUT.h
The installer's generator imports entries() for its RegistryValue elements.
"""
import re
import sys
from typing import NamedTuple, Optional

DLL = "[DLL]"


class Entry(NamedTuple):
    key: str
    name: Optional[str]   # None: the default value
    data: str
    # One value for both architectures: on 64-bit Windows only the CLSID and
    # Interface subtrees of HKCR have a 32-bit copy of their own, so the
    # ProgID and the type library's name and flags are written by both.
    shared: bool


# The HKCR subtrees that 64-bit Windows keeps apart for 32-bit programs.
REDIRECTED = ("CLSID", "Interface")


def is_shared(raw_key: str, raw_data: str) -> bool:
    """Whether a line of the table is one physical value for both architectures:
    outside the redirected subtrees, not naming the architecture, not the DLL."""
    top = raw_key.split("\\", 1)[0]
    return top not in REDIRECTED and "{syskind}" not in raw_key and raw_data != DLL


def idl_symbols(idl_text: str) -> dict:
    """{uuid:NAME} and {helpstring:NAME} of each library, interface and coclass."""
    symbols = {}
    pattern = re.compile(r"\[([^\[\]]*)\]\s*(library|interface|coclass)\s+(\w+)", re.S)
    for attributes, _, name in pattern.findall(idl_text):
        uuid = re.search(r"uuid\(([0-9a-fA-F-]+)\)", attributes)
        if uuid:
            symbols[f"uuid:{name}"] = "{" + uuid.group(1).upper() + "}"
        help_text = re.search(r'helpstring\("([^"]*)"\)', attributes)
        if help_text:
            symbols[f"helpstring:{name}"] = help_text.group(1)
    return symbols


def entries(entries_path: str, idl_path: str, syskind: str) -> list:
    with open(idl_path, encoding="utf-8") as f:
        symbols = idl_symbols(f.read())
    symbols["syskind"] = syskind

    def fill(text: str, line_no: int) -> str:
        def one(match):
            if match.group(1) not in symbols:
                raise SystemExit(f"{entries_path}:{line_no}: unknown placeholder {match.group(0)}")
            return symbols[match.group(1)]
        return re.sub(r"\{((?:uuid|helpstring):\w+|syskind)\}", one, text)

    result = []
    with open(entries_path, encoding="utf-8") as f:
        for line_no, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 3:
                raise SystemExit(f"{entries_path}:{line_no}: expected 3 tab-separated fields")
            name = None if fields[1] == "@" else fields[1]
            result.append(Entry(fill(fields[0], line_no), name, fill(fields[2], line_no),
                                is_shared(fields[0], fields[2])))
    return result


def cpp_string(text: Optional[str]) -> str:
    if text is None:
        return "nullptr"
    return 'L"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def server_key(items: list) -> str:
    """The redirected key that names the DLL: the class's InprocServer32."""
    for e in items:
        if not e.shared and e.data == DLL and e.key.split("\\", 1)[0] == "CLSID":
            return e.key
    raise SystemExit("registry table: no CLSID key names the DLL")


def write_header(items: list, out_path: str) -> None:
    lines = [
        "// Generated from registry_entries.txt by registry_table.py: do not edit.",
        "#pragma once",
        "",
        "namespace qor::win32 {",
        "",
        "struct RegistryEntry {",
        "    const wchar_t* key;",
        "    const wchar_t* name;  // nullptr: the key's default value",
        "    const wchar_t* data;  // " + DLL + " stands for the DLL's path",
        "    bool shared;          // one value for both architectures' registrations",
        "};",
        "",
        "inline constexpr RegistryEntry kRegistryEntries[] = {",
    ]
    for e in items:
        lines.append(f"    {{{cpp_string(e.key)}, {cpp_string(e.name)}, {cpp_string(e.data)}, "
                     f"{'true' if e.shared else 'false'}}},")
    lines += ["};", "", f"inline constexpr const wchar_t* kDllPlaceholder = {cpp_string(DLL)};", "",
              "// The in-process server's key: where a registration of either architecture",
              "// shows in its own view.",
              f"inline constexpr const wchar_t* kServerKey = {cpp_string(server_key(items))};", "",
              "}  // namespace qor::win32", ""]
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    if len(sys.argv) != 5:
        raise SystemExit("usage: registry_table.py ENTRIES IDL SYSKIND OUT.h")
    write_header(entries(sys.argv[1], sys.argv[2], sys.argv[3]), sys.argv[4])
