#!/usr/bin/env python3
"""Writes the seeds of the vector cleaning target (fuzz_vector_cleaning.cpp): records of a coverage
byte, a count byte and packed points, built as the packing does (run from this folder)."""
import math
import os
import struct


def pack(lat, lon):
    def field(fraction, maximum):
        fraction = min(max(fraction, 0.0), 1.0)
        return int((fraction * maximum + 2.0 ** 52) - 2.0 ** 52)
    lat_field = field(lat / math.pi + 0.5, 1073741823)
    lon_field = field(lon / (2 * math.pi) + 0.5, 2147483647)
    return ((lat_field << 31) | lon_field) << 3


def record(coverage, points):
    return bytes([coverage, len(points)]) + b"".join(struct.pack("<Q", w) for w in points)


def seeds():
    t = 0.0002
    near = [record(0, [pack(0.1, 0.2 + k * 0.0004) for k in range(4)]),
            record(1, [pack(0.1, 0.2012 + 0.5 * t + k * 0.0004) for k in range(4)]),
            record(0, [pack(0.1, 0.2 + 0.0004 * 3 + 0.3 * t), pack(0.3, 0.3), pack(0.3, 0.3004)])]
    ring = [record(2, [pack(0, 0), pack(0, 1), pack(1, 1)]), record(2, [pack(1, 1), pack(1, 0), pack(0, 0)])]
    poles = [record(3, [pack(math.pi / 2, 0), pack(math.pi / 2 - 1e-4, 3), pack(math.pi / 2 - 2e-4, -3)]),
             record(3, [pack(-math.pi / 2, math.pi), pack(-1.5, -math.pi), 1, 7])]
    codes = [record(0, [1, 2, 3]), record(0, [7, 7, 0, 0]), record(1, [0, 0])]
    return {"near-ends": b"".join(near), "ring": b"".join(ring), "poles": b"".join(poles), "codes": b"".join(codes)}


if __name__ == "__main__":
    os.makedirs("vector-seeds", exist_ok=True)
    for name, data in seeds().items():
        with open(os.path.join("vector-seeds", name), "wb") as out:
            out.write(data)
