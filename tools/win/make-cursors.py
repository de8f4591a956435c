#!/usr/bin/env python3
"""Writes the document view tools' cursors (resources 125 to 129) as 32 x 32 monochrome cursor
files into framework/src/win/shell/cursors/: the open and closed hands of the hand tool and the
zoom tool's magnifier with a plus, a minus and nothing. Run from the checkout after changing a
drawing; the files are committed so the build needs no drawing step for them."""

import struct
import sys
from pathlib import Path

SIZE = 32
CLEAR, BLACK, WHITE = 0, 1, 2


def canvas():
    return [[CLEAR] * SIZE for _ in range(SIZE)]


def fill_rect(grid, x0, y0, x1, y1, colour):
    for y in range(max(y0, 0), min(y1, SIZE)):
        for x in range(max(x0, 0), min(x1, SIZE)):
            grid[y][x] = colour


def outlined(grid, rects):
    """White rectangles (x0, y0, x1, y1, exclusive ends) with a one-pixel black edge around their union."""
    inside = [[False] * SIZE for _ in range(SIZE)]
    for x0, y0, x1, y1 in rects:
        for y in range(y0, y1):
            for x in range(x0, x1):
                inside[y][x] = True
    for y in range(SIZE):
        for x in range(SIZE):
            if not inside[y][x]:
                continue
            edge = any(not (0 <= x + dx < SIZE and 0 <= y + dy < SIZE and inside[y + dy][x + dx])
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            grid[y][x] = BLACK if edge else WHITE


def hand(closed):
    grid = canvas()
    top = 11 if closed else 4
    fingers = [(9, top + 2, 13, 18), (13, top, 17, 18), (17, top + 1, 21, 18), (21, top + 3, 25, 18)]
    thumb = [(5, 14, 9, 19), (6, 19, 10, 22)] if not closed else [(7, 16, 10, 21)]
    outlined(grid, fingers + thumb + [(9, 16, 25, 27)])
    # The gaps between the fingers.
    for x in (13, 17, 21):
        for y in range(top + 4, 17):
            grid[y][x] = BLACK
    return grid, (16, 16)


def magnifier(mark):
    grid = canvas()
    cx, cy, r = 11, 11, 8
    for y in range(SIZE):
        for x in range(SIZE):
            d2 = (x - cx) ** 2 + (y - cy) ** 2
            if d2 <= (r - 2) ** 2:
                grid[y][x] = WHITE
            elif d2 <= r ** 2:
                grid[y][x] = BLACK
    for i in range(9):  # the handle, three pixels thick
        for t in (-1, 0, 1):
            x, y = 17 + i + t, 17 + i
            if 0 <= x < SIZE and 0 <= y < SIZE:
                grid[y][x] = BLACK
    if mark in "+-":
        fill_rect(grid, cx - 3, cy, cx + 4, cy + 1, BLACK)
    if mark == "+":
        fill_rect(grid, cx, cy - 3, cx + 1, cy + 4, BLACK)
    return grid, (cx, cy)


def cursor_file(grid, hotspot):
    """A .cur file: one 1-bit image, XOR mask then AND mask, rows bottom-up."""
    def rows(bit):
        data = b""
        for y in reversed(range(SIZE)):
            value = 0
            for x in range(SIZE):
                if bit(grid[y][x]):
                    value |= 1 << (SIZE - 1 - x)
            data += struct.pack(">I", value)
        return data

    xor = rows(lambda c: c == WHITE)
    mask = rows(lambda c: c == CLEAR)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 1, 0, len(xor) + len(mask), 0, 0, 2, 0)
    image = header + bytes([0, 0, 0, 0, 255, 255, 255, 0]) + xor + mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 2, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    return directory + entry + image


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "framework/src/win/shell/cursors")
    out.mkdir(parents=True, exist_ok=True)
    drawings = {
        "open-hand.cur": hand(False),
        "zoom-in.cur": magnifier("+"),
        "zoom-out.cur": magnifier("-"),
        "zoom-none.cur": magnifier(""),
        "closed-hand.cur": hand(True),
    }
    for name, (grid, hotspot) in drawings.items():
        (out / name).write_bytes(cursor_file(grid, hotspot))


if __name__ == "__main__":
    main()
