#!/usr/bin/env python3
"""Writes paths.lumdl, a seed of fuzz_displaylist whose paths are long enough for the path index
to list them: strokes and fills one after another, short paths that join into one run, a path
under a scaling transform inside save and restore, one in a transparency group, and a path that
starts without a move. A persisted display list: tag 26, version, length, then the records."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "displaylist-seeds")
VECTOR, UINT8, UINT16, UINT64, FLOAT, DOUBLE, VERSION, DISPLAY_LIST = 1, 6, 8, 12, 13, 14, 17, 26
SOURCE, WIDTH, MOVE, LINE, STROKE, TRANSFORM, SAVE, RESTORE, DASHES, FILL, BEGIN_GROUP, END_GROUP = (
    2, 3, 4, 5, 8, 9, 10, 11, 13, 16, 17, 18)


def tag(t):
    return struct.pack("<H", t)


def op(code):
    return tag(UINT16) + struct.pack("<H", code)


def f(v):
    return tag(FLOAT) + struct.pack("<f", v)


def d(v):
    return tag(DOUBLE) + struct.pack("<d", v)


def polyline(x, y, segments, zig=0.0):
    out = op(MOVE) + d(x) + d(y)
    for i in range(1, segments + 1):
        out += op(LINE) + d(x + i) + d(y + (zig if i % 2 else 0))
    return out


def records():
    out = op(SOURCE) + f(0.2) + f(0.4) + f(0.6) + f(1.0)
    out += op(WIDTH) + f(2.0)
    # No dashes: a vector of no floats, then the offset.
    out += op(DASHES) + tag(VECTOR) + tag(VERSION) + struct.pack("<I", 0x3000000) + tag(FLOAT)
    out += struct.pack("<Q", 0) + b"\x00" + f(0.0)
    out += polyline(10, 20, 14, 3) + op(STROKE)
    out += polyline(100, -50, 12) + op(FILL)
    for i in range(5):
        out += polyline(10 * i, 40, 2) + op(STROKE)
    out += op(SAVE)
    # Flags 0x1B: b, c, tx and ty are zero; a and d follow.
    out += op(TRANSFORM) + tag(UINT8) + b"\x1b" + d(2.0) + d(0.5)
    out += polyline(0, 0, 16) + op(STROKE)
    out += op(RESTORE)
    out += op(BEGIN_GROUP) + f(0.5) + polyline(50, 50, 12) + op(FILL) + op(END_GROUP)
    out += op(LINE) + d(5) + d(5) + polyline(0, 0, 12)[24:] + op(STROKE)
    return out


def main():
    body = records()
    persisted = tag(DISPLAY_LIST) + tag(VERSION) + struct.pack("<I", 0x3000000) + tag(UINT64)
    persisted += struct.pack("<Q", len(body)) + body
    with open(os.path.join(HERE, "paths.lumdl"), "wb") as out:
        out.write(persisted)


if __name__ == "__main__":
    main()
