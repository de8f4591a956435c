#!/usr/bin/python3
"""Writes traversal.csv: for every square grid of side 1 to 1024 the order in which its tiles are
to be visited, as the FNV-1a 64-bit hash of the sequence of (x, y) pairs (each a little-endian
uint32): sides that are powers of two from 2 up in the order of the classic Hilbert
index-to-coordinates conversion (d2xy), every other side row by row in alternating directions;
then the same for non-square grids up to 40 x 40 (always rows). Independent of the C++ code;
the test only reads the file.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def d2xy(n, d):
    """The classic conversion: tile (x, y) at distance d along the Hilbert curve of side n."""
    x = y = 0
    s = 1
    t = d
    while s < n:
        rx = 1 & (t // 2)
        ry = 1 & (t ^ rx)
        if ry == 0:
            if rx == 1:
                x, y = s - 1 - x, s - 1 - y
            x, y = y, x
        x += s * rx
        y += s * ry
        t //= 4
        s *= 2
    return x, y


class Fnv:
    def __init__(self):
        self.h = 0xCBF29CE484222325

    def add(self, data):
        h = self.h
        for byte in data:
            h = ((h ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
        self.h = h


def rows(w, h):
    for y in range(h):
        xs = range(w) if y % 2 == 0 else range(w - 1, -1, -1)
        for x in xs:
            yield x, y


def order(w, h):
    if w >= 2 and w == h and w & (w - 1) == 0:
        return (d2xy(w, d) for d in range(w * w))
    return rows(w, h)


def main():
    with open(os.path.join(HERE, "traversal.csv"), "w") as out:
        out.write("# width,height,tiles,fnv1a of the (x, y) sequence\n")
        grids = [(n, n) for n in range(1, 1025)] + [(w, h) for w in range(1, 41) for h in range(1, 41) if w != h]
        for w, h in grids:
            fnv = Fnv()
            count = 0
            for x, y in order(w, h):
                fnv.add(struct.pack("<II", x, y))
                count += 1
            out.write(f"{w},{h},{count},{fnv.h:016x}\n")


if __name__ == "__main__":
    main()
