#!/usr/bin/env python3
"""Writes the seeds of fuzz_linestyles: stored line-style tables in both layouts, typed and
untyped, with entries whose names differ only in case and entries stored without tags. The first
byte is the target's mode byte (bit 0: untyped stream)."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "linestyles-seeds")
MAP, VECTOR, UINT32, FLOAT, BOOL, VERSION, UTF8 = 4, 1, 10, 13, 15, 17, 21


class Writer:
    def __init__(self, typed):
        self.typed = typed
        self.out = b""

    def tag(self, t):
        if self.typed:
            self.out += struct.pack("<H", t)

    def value(self, t, fmt, v):
        self.tag(t)
        self.out += struct.pack(fmt, v)

    def raw(self, fmt, v):
        self.out += struct.pack(fmt, v)

    def style(self, visible=None, rgbaw=(None,) * 5, dashes=None):
        self.value(VERSION, "<I", 0x3000001)
        self.value(BOOL, "<B", visible is not None)
        if visible is not None:
            self.value(BOOL, "<B", visible)
        for v in rgbaw:
            self.value(BOOL, "<B", v is not None)
            if v is not None:
                self.value(FLOAT, "<f", v)
        self.value(BOOL, "<B", dashes is not None)
        if dashes is not None:
            self.tag(VECTOR)
            self.value(VERSION, "<I", 0x3000000)
            self.tag(FLOAT)
            self.raw("<Q", len(dashes))
            self.raw("<B", 0)
            for d in dashes:
                self.raw("<f", d)

    def path(self, text):
        data = text.encode()
        self.value(VERSION, "<I", 0x3000000)
        self.tag(UTF8)
        self.value(VERSION, "<I", 0x3000000)
        self.value(UINT32, "<I", 0)
        self.raw("<Q", len(data))
        self.out += data

    def header(self, version, key_tag, count, flag=1):
        self.value(VERSION, "<I", version)
        self.style(True, (0, 0, 0, 1, 0.75), [])
        self.tag(MAP)
        self.value(VERSION, "<I", 0x3000000)
        self.tag(key_tag)
        self.tag(0)
        self.raw("<Q", count)
        self.raw("<B", flag)


def table(typed, entries, flag=1):
    w = Writer(typed)
    w.header(0x3000002, 0, len(entries), flag)
    saved = w.typed
    if flag == 0:
        w.typed = False
    for name, kwargs in entries:
        w.path(name)
        w.style(**kwargs)
    w.typed = saved
    return (b"\x00" if typed else b"\x01") + w.out


def old(typed):
    w = Writer(typed)
    w.header(0x3000001, UINT32, 2)
    for key in (3, 4):
        w.value(UINT32, "<I", key)
        w.style(True, (1, 0, 0, 1, 2))
    return (b"\x00" if typed else b"\x01") + w.out


def main():
    os.makedirs(HERE, exist_ok=True)
    entries = [
        ("Graticule", dict(visible=True, rgbaw=(225 / 255, 225 / 255, 225 / 255, 225 / 255, 0.5))),
        ("Graticule/Parallel/Tropic", dict(visible=True, rgbaw=(178 / 255, 0, 0, 225 / 255, 0.5), dashes=[3, 3])),
        ("Map", dict(visible=False)),
        ("Metric line/Rhumb", dict(rgbaw=(None, None, 0.25, None, None), dashes=[])),
    ]
    seeds = {
        "table_typed": table(True, entries),
        "table_untyped": table(False, entries),
        "table_untagged_entries": table(True, entries, flag=0),
        "duplicate_case": table(True, [("Map/Boundary", dict(visible=True)), ("MAP/BOUNDARY", dict(visible=False))]),
        "empty_untyped": table(False, []),
        "previous_layout": old(True),
        "previous_layout_untyped": old(False),
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
