#!/usr/bin/python3
"""Writes the decimation references from numpy, independently of the C++ code:

tile_decimation.csv: for random source blocks of each tile format (1- or 2-byte samples, 2 or 4
to a pixel), the 2 x 2 mean rounded down of every sample, (a + b + c + d) // 4.
special_decimation.csv: for random bitmaps of four 8-bit samples resized to random sizes, the
separable bilinear resize with 8-bit weights, in both fixed-point forms (rounded weights and a
shift after each pass; truncated weights and one shift at the end), and how far the first lies
from the exact bilinear value of the same mapping (in samples, min and max over the bitmap).

Sources are the bytes SmallPRNG(seed).Fill writes into a 16-byte aligned buffer; results are
given by the FNV-1a 64-bit hash of their bytes. Run with the system python3 and numpy; the
tests only read the files.
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
MASK = 0xFFFFFFFF


class SmallPRNG:
    def __init__(self, seed):
        self.a, self.b, self.c, self.d = 0xF1EA5EED, seed, seed, seed
        for _ in range(20):
            self.next()

    def next(self):
        rot = lambda x, k: ((x << k) | (x >> (32 - k))) & MASK
        e = (self.a - rot(self.b, 27)) & MASK
        self.a = self.b ^ rot(self.c, 17)
        self.b = (self.c + self.d) & MASK
        self.c = (self.d + e) & MASK
        self.d = (e + self.a) & MASK
        return self.d

    def fill(self, length):
        """Fill of an aligned buffer: whole little-endian words, then single low bytes."""
        words = np.array([self.next() for _ in range(length // 4)], dtype="<u4")
        tail = [self.next() & 0xFF for _ in range(length % 4)]
        return np.concatenate([words.view(np.uint8), np.array(tail, dtype=np.uint8)])


def fnv1a(data):
    h = 0xCBF29CE484222325
    for byte in bytes(data):
        h = ((h ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def tile_cases(out):
    rng = np.random.default_rng(12105)
    out.write("# sample bytes,samples,seed,width bytes,rows,fnv1a of the (rows/2) x (width/2) result\n")
    for case in range(1200):
        sample_bytes = int(rng.choice([1, 2]))
        spp = int(rng.choice([2, 4]))
        width = 32 * int(rng.integers(1, 9))  # the vector form's multiple of 32
        rows = int(rng.integers(1, 40))
        seed = int(rng.integers(0, 2**32))
        src = SmallPRNG(seed).fill(width * rows)
        dtype = np.uint8 if sample_bytes == 1 else np.dtype("<u2")
        px = src.view(dtype).reshape(rows, width // (sample_bytes * spp), spp).astype(np.uint32)
        px = px[: rows // 2 * 2]
        mean = (px[0::2, 0::2] + px[0::2, 1::2] + px[1::2, 0::2] + px[1::2, 1::2]) // 4
        out.write(f"{sample_bytes},{spp},{seed},{width},{rows},{fnv1a(mean.astype(dtype).tobytes()):016x}\n")


def good_mapping(a, n):
    d, e = 0.5 / a, 0.5 / n
    g, h = d + d, e + e
    result = []
    for i in range(n):
        o = i * h + e
        r = int((o - d) / g)  # truncation towards zero
        index = a - 2 if r == a - 1 else r
        result.append((index, 1.0 - (o - (index * g + d)) / g))
    return result


def box_mapping(a, n):
    result = []
    for i in range(n):
        r = int(i / n * a + 0.000000001)
        r1 = int((i + 1) / n * a - 0.000000001)
        f = 1.0
        if r != r1:
            o = i * (1.0 / n)
            f = (r * (1.0 / a) + 1.0 / a - o) / ((o + 1.0 / n) - o)
        result.append((a - 2, f - 1.0) if r == a - 1 else (r, f))
    return result


def mapping(a, n):
    return box_mapping(a, n) if a < n else good_mapping(a, n)


def special_cases(out):
    rng = np.random.default_rng(12106)
    out.write("# seed,source w,h,destination w,h,fnv1a rounded form,fnv1a scalar form,min and max of rounded - exact\n")
    for case in range(400):
        sw, sh = (int(v) for v in rng.integers(2, 60, size=2))
        dw, dh = (int(v) for v in rng.integers(1, 90, size=2))
        seed = int(rng.integers(0, 2**32))
        src = SmallPRNG(seed).fill(sw * sh * 4).reshape(sh, sw, 4).astype(np.int64)
        cols, rows = mapping(sw, dw), mapping(sh, dh)
        ci = np.array([c[0] for c in cols])
        cf = np.array([c[1] for c in cols])
        ri = np.array([r[0] for r in rows])
        rf = np.array([r[1] for r in rows])
        left, right = src[:, ci, :], src[:, ci + 1, :]  # sh x dw x 4
        # Rounded weights, a shift after each pass.
        wx = np.clip(np.trunc(cf * 256 + 0.5), 0, 256).astype(np.int64)[None, :, None]
        wy = np.clip(np.trunc(rf * 256 + 0.5), 0, 256).astype(np.int64)[:, None, None]
        across = (left * wx + right * (256 - wx)) >> 8
        rounded = (across[ri] * wy + across[ri + 1] * (256 - wy)) >> 8
        # Truncated weights, one shift.
        tx = np.clip(np.trunc(cf * 256), 0, 256).astype(np.int64)[None, :, None]
        ty = np.clip(np.trunc(rf * 256), 0, 256).astype(np.int64)[:, None, None]
        wide = right * (256 - tx) + tx * left
        scalar = (wide[ri] * ty + wide[ri + 1] * (256 - ty)) >> 16
        # The exact bilinear value of the mapping.
        fx, fy = cf[None, :, None], rf[:, None, None]
        exact_across = left * fx + right * (1 - fx)
        exact = exact_across[ri] * fy + exact_across[ri + 1] * (1 - fy)
        diff = rounded - exact
        out.write(f"{seed},{sw},{sh},{dw},{dh},{fnv1a(rounded.astype(np.uint8).tobytes()):016x},"
                  f"{fnv1a(scalar.astype(np.uint8).tobytes()):016x},{diff.min():.6f},{diff.max():.6f}\n")


def main():
    with open(os.path.join(HERE, "tile_decimation.csv"), "w") as out:
        tile_cases(out)
    with open(os.path.join(HERE, "special_decimation.csv"), "w") as out:
        special_cases(out)


if __name__ == "__main__":
    sys.exit(main())
