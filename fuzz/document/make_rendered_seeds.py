#!/usr/bin/env python3
"""Writes the seeds of fuzz_rendered_items and fuzz_art_reader. Item seeds are stored forms written
field by field from the layouts (typed streams: a u16 type tag before each value), behind the
target's mode byte (bits 0-1: 0 placed image, 1 text label, 2 vector art; +4 untyped, +8
inhibited reloading). Art seeds are small art files."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
V = 0x3000000


def tag(t):
    return struct.pack("<H", t)


def version(v=V):
    return tag(17) + struct.pack("<I", v)


def double(x):
    return tag(14) + struct.pack("<d", x)


def point(x, y):
    return tag(19) + struct.pack("<dd", x, y)


def rect(x0, y0, x1, y1):
    return tag(20) + struct.pack("<dddd", x0, y0, x1, y1)


def u32(v):
    return tag(10) + struct.pack("<I", v)


def text(s):
    b = s.encode()
    return tag(21) + version() + u32(0) + struct.pack("<Q", len(b)) + b


def churn_base(names, stopped=False, count=0):
    out = version(0x3000003) + tag(12) + struct.pack("<Q", count) + tag(15) + bytes([stopped]) + version()
    out += u32(len(names))
    for name in names:
        out += version() + text(name) + tag(15) + b"\x00" + tag(15) + b"\x00"
    return out


def box(x, y, w, h, has_churn):
    return version() + point(x, y) + double(w) + double(h) + tag(5) + bytes([has_churn])


def placed(layers):
    out = box(10, 10, 144, 72, 1) + churn_base(layers) + version() + version()
    out += tag(1) + version() + tag(21) + struct.pack("<Q", len(layers)) + b"\x01"
    for layer in layers:
        out += text(layer)
    return out


def label(txt, stopped):
    return (box(0, 0, 40.5, 14.2, 1) + churn_base(["layer"], stopped) + version() + version(0x3000001)
            + rect(0, 14.2, 40.5, 0) + point(0, 3.1) + u32(40) + u32(14) + text(txt) + text("DejaVuSans")
            + double(10) + double(0.5))


def display_list(records):
    return tag(26) + version() + tag(12) + struct.pack("<Q", len(records)) + records


def art():
    # move_to (0, 0), line_to (20, 10), stroke, as the recorder stores them (u16 opcodes, tag 8).
    records = (tag(8) + struct.pack("<H", 4) + double(0) + double(0)
               + tag(8) + struct.pack("<H", 5) + double(20) + double(10) + tag(8) + struct.pack("<H", 8))
    return box(10, 10, 20, 10, 1) + churn_base(["layer"]) + version() + version() + rect(0, 10, 20, 0) + display_list(records)


ART = {
    "letter.ai": "%!PS-Adobe-3.0\n10 w 0 0 0 1 K\n0 782 m 612 782 l S\n1 0 0 0 K 2 w 100 100 m 300 500 500 100 500 600 c s\n"
                 "%%BoundingBox: 0 0 612 792\n%%TileBox: 0 0 612 792\n",
    "two-boxes.ai": "1 2 3 4 %%TileBox: 0 0 m 5 5 l S 10 20 30 40 %%TileBox:\n",
    "underflow.ai": "1 2 3 %%TileBox:\n",
    "huge.ai": "0 0 1e9 1e9 %%TileBox:\n",
    "no-box.ai": "0 0 m 1 1 l S\f-.5 w 2.5w\tmoveto\r\n",
}


def main():
    items = os.path.join(HERE, "rendered-item-seeds")
    os.makedirs(items, exist_ok=True)
    seeds = {
        "placed-one": b"\x00" + placed(["image.tif"]),
        "placed-two-inhibited": b"\x08" + placed(["a.tif", "b.jpg"]),
        "placed-none": b"\x00" + box(10, 10, 60, 60, 0),
        "text": b"\x01" + label("Atlas", False),
        "text-stopped": b"\x01" + label("", True),
        "vector": b"\x02" + art(),
    }
    for name, data in seeds.items():
        with open(os.path.join(items, name), "wb") as f:
            f.write(data)
    arts = os.path.join(HERE, "art-seeds")
    os.makedirs(arts, exist_ok=True)
    for name, data in ART.items():
        with open(os.path.join(arts, name), "w") as f:
            f.write(data)


if __name__ == "__main__":
    main()
