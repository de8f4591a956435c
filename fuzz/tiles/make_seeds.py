#!/usr/bin/env python3
"""Writes the seeds of fuzz_stored_tiled_image: small stored tiled images (typed streams: each
value after its 16-bit type tag, the blocks raw), plain and coded, bare and inside the
mip-mapped image's record. The first byte is the target's mode byte."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")
VERSION, UINT8, UINT16, UINT32 = 17, 6, 8, 10


def stored(bytes_per_sample, samples, w, h, coding, typed=True):
    def value(tag, fmt, v):
        return (struct.pack("<H", tag) if typed else b"") + struct.pack(fmt, v)
    head = value(VERSION, "<I", 0x3000001) + value(UINT8, "<B", bytes_per_sample) + value(UINT8, "<B", samples)
    head += value(UINT32, "<I", w) + value(UINT32, "<I", h) + value(UINT8, "<B", coding)
    head += value(UINT16, "<H", 64) + value(UINT16, "<H", 64)
    pixels = bytes((i * 37 + 11) & 0xFF for i in range(w * h * bytes_per_sample * samples))
    return head + pixels


def main():
    os.makedirs(HERE, exist_ok=True)
    seeds = {
        "ga8_plain": b"\x00" + stored(1, 2, 70, 3, 0),
        "rgba16_coded": b"\x00" + stored(2, 4, 5, 66, 1),
        "rgba8_untyped": b"\x02" + stored(1, 4, 9, 9, 0, typed=False),
        "mipmap_ga16": b"\x01" + struct.pack("<HI", VERSION, 0x3000001) + stored(2, 2, 130, 2, 0),
        "empty": b"\x00" + stored(1, 4, 0, 5, 0),
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
