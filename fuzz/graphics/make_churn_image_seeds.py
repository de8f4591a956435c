#!/usr/bin/env python3
"""Writes the seeds of fuzz_churn_image: stored churn images (the churn record's version word and
flag, then the mip-mapped image's record around a small stored tiled image), typed and untyped.
The first byte is the target's mode byte (bit 0: untyped stream)."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tiles"))
from make_seeds import stored, VERSION  # noqa: E402

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "churn-image-seeds")
BOOL = 15


def churn(image, typed=True):
    def value(tag, fmt, v):
        return (struct.pack("<H", tag) if typed else b"") + struct.pack(fmt, v)
    record = value(VERSION, "<I", 0x3000000) + value(BOOL, "<B", 1 if image is not None else 0)
    if image is not None:
        record += value(VERSION, "<I", 0x3000001) + image
    return record


def main():
    os.makedirs(HERE, exist_ok=True)
    seeds = {
        "rgba8": b"\x00" + churn(stored(1, 4, 70, 40, 0)),
        "rgba16_coded": b"\x00" + churn(stored(2, 4, 5, 66, 1)),
        "ga8_untyped": b"\x01" + churn(stored(1, 2, 9, 130, 0, typed=False), typed=False),
        "none": b"\x00" + churn(None),
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
