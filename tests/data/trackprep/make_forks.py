#!/usr/bin/env python3
"""Lays out the resource forks of this folder byte by byte, in the classic layout: a
16-byte header, 240 reserved bytes, the data, then the map with its type list,
references and names."""
import struct


def fork(resources):
    # resources: (type, id, name or None, data), grouped by type in the order given.
    types = []
    for r in resources:
        if r[0] not in types:
            types.append(r[0])
    data = b""
    names = b""
    refs = {t: b"" for t in types}
    for rtype, rid, name, payload in resources:
        name_offset = 0xFFFF
        if name is not None:
            name_offset = len(names)
            names += bytes([len(name)]) + name
        refs[rtype] += struct.pack(">hHB", rid, name_offset, 0) + len(data).to_bytes(3, "big") + b"\0" * 4
        data += struct.pack(">I", len(payload)) + payload
    type_list = struct.pack(">H", len(types) - 1)
    ref_bytes = b""
    ref_start = 2 + 8 * len(types)
    for t in types:
        count = len(refs[t]) // 12
        type_list += t + struct.pack(">HH", count - 1, ref_start + len(ref_bytes))
        ref_bytes += refs[t]
    data_offset = 256
    map_offset = data_offset + len(data)
    map_length = 28 + len(type_list) + len(ref_bytes) + len(names)
    header = struct.pack(">IIII", data_offset, map_offset, len(data), map_length)
    resource_map = header + b"\0" * 6 + struct.pack(">HHH", 0, 28, 28 + len(type_list) + len(ref_bytes))
    return header + b"\0" * 240 + data + resource_map + type_list + ref_bytes + names


def pascal(text):
    return bytes([len(text)]) + text


nine = [
    (b"STR ", 2001, b"Talk Time", pascal(b"125")),
    (b"STR ", 2002, b"Start Trim", pascal(b"5")),
    (b"STR ", 2003, b"End Trim", pascal(b"30")),
    (b"STR ", 2004, b"Fade Out Duration", pascal(b"20")),
    (b"STR ", 2005, b"Custom Overlap", pascal(b"50")),
    (b"STR ", 2006, b"Fade In Duration", pascal(b"5")),
    (b"STR ", 2007, b"End Note", pascal(b"cold")),
    (b"STR ", 2008, b"Process", pascal(b"180:-3:50:36:20")),
    (b"STR ", 2009, b"Badge", pascal(b"\xa5 new")),
    (b"ICN#", 128, None, b"\x01\x02\x03\x04"),
]
with open("nine-values.rsrc", "wb") as f:
    f.write(fork(nine))
# Only the ramp, under a name in other letter case, and an end note of its length byte alone.
with open("talk-time.rsrc", "wb") as f:
    f.write(fork([(b"STR ", 2001, b"talk time", pascal(b"125")), (b"STR ", 2007, b"End Note", b"\x00")]))
