#!/usr/bin/env python3
"""Sets TYPEFLAG_FPREDECLID on every coclass of a compiled (MSFT) type library.

widl knows appobject but not predeclid, so the flag is added to the compiled
library before it is embedded. Usage: patch_typelib_flags.py IN.tlb OUT.tlb
"""
import struct
import sys

TKIND_COCLASS = 5
TYPEFLAG_FPREDECLID = 0x8
HEADER_SIZE = 0x54
HELPDLL_FLAG = 0x100
TYPEINFO_SIZE = 0x64
FLAGS_OFFSET = 12 * 4


def patch(data: bytearray) -> int:
    magic, = struct.unpack_from("<I", data, 0)
    if magic != 0x5446534D:
        raise SystemExit("not an MSFT type library")
    varflags, = struct.unpack_from("<i", data, 5 * 4)
    count, = struct.unpack_from("<i", data, 8 * 4)
    pos = HEADER_SIZE + (4 if varflags & HELPDLL_FLAG else 0) + 4 * count
    table, = struct.unpack_from("<i", data, pos)  # first segment: the type info table
    patched = 0
    for i in range(count):
        entry = table + i * TYPEINFO_SIZE
        kind, = struct.unpack_from("<i", data, entry)
        if kind & 0xF == TKIND_COCLASS:
            flags, = struct.unpack_from("<i", data, entry + FLAGS_OFFSET)
            struct.pack_into("<i", data, entry + FLAGS_OFFSET, flags | TYPEFLAG_FPREDECLID)
            patched += 1
    return patched


def main() -> None:
    source, target = sys.argv[1], sys.argv[2]
    with open(source, "rb") as f:
        data = bytearray(f.read())
    if patch(data) == 0:
        raise SystemExit("no coclass found in " + source)
    with open(target, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
