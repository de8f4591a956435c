#!/usr/bin/python3
"""Writes resample.csv: tiled images resampled with numpy, independently of the C++ code.

Sources are random images of the four tile formats: the bytes SmallPRNG(seed).Fill writes into
an aligned buffer, read as samples (16-bit little-endian), every colour sample then lowered to at
most its pixel's alpha. A source of at least 2 x 2 pixels is resampled bilinearly: each axis maps
destination index i to a source index and a fraction as the "good" mapping of the special
decimation does (d = 0.5 / a, e = 0.5 / n, g = 2d, o = 2e i + e, r = trunc((o - d) / g), index =
r, or a - 2 when r = a - 1, fraction = 1 - (o - (index g + d)) / g), weight w = trunc(256 x
fraction); every sample is ((S[r][c+1] (256 - wx) + wx S[r][c]) wy + (S[r+1][c+1] (256 - wx) +
wx S[r+1][c]) (256 - wy)) >> 16 in exact integers, clamped to the sample's range and colour
then to alpha (which changes only extrapolated rows and columns of an enlargement). A source 1
pixel wide or high takes the nearest neighbour: column trunc(x / new width x width), row
trunc(y / new height x height), in double precision. Results are given by the FNV-1a 64-bit hash
of the destination's bytes. Run with the system python3 and numpy; the tests only read the file.
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../decimation/data"))
from make_decimation_reference import SmallPRNG, fnv1a  # noqa: E402


def source(seed, sample_bytes, spp, w, h):
    raw = SmallPRNG(seed).fill(w * h * spp * sample_bytes)
    image = raw.view("<u2" if sample_bytes == 2 else np.uint8).reshape(h, w, spp).copy()
    image[..., :-1] = np.minimum(image[..., :-1], image[..., -1:])
    return image


def mapping(a, n):
    d = 0.5 / a
    e = 0.5 / n
    g = d + d
    h = e + e
    index, weight = [], []
    for i in range(n):
        o = i * h + e
        r = math.trunc((o - d) / g)
        k = a - 2 if r == a - 1 else r
        fraction = 1.0 - (o - (k * g + d)) / g
        index.append(k)
        weight.append(math.trunc(fraction * 256))
    return np.array(index), np.array(weight, dtype=np.int64)


def bilinear(image, nw, nh, top):
    h, w, spp = image.shape
    s = image.astype(np.int64)
    ci, cw = mapping(w, nw)
    ri, rw = mapping(h, nh)
    wx = cw[None, :, None]
    wy = rw[:, None, None]
    s00 = s[ri][:, ci]
    s01 = s[ri][:, ci + 1]
    s10 = s[ri + 1][:, ci]
    s11 = s[ri + 1][:, ci + 1]
    upper = s01 * (256 - wx) + wx * s00
    lower = s11 * (256 - wx) + wx * s10
    v = np.clip((upper * wy + lower * (256 - wy)) >> 16, 0, top)
    v[..., :-1] = np.minimum(v[..., :-1], v[..., -1:])
    return v


def nearest(image, nw, nh):
    h, w, spp = image.shape
    columns = [math.trunc(x / nw * w) for x in range(nw)]
    rows = [math.trunc(y / nh * h) for y in range(nh)]
    return image[rows][:, columns]


def main():
    rng = np.random.default_rng(12115)
    with open(os.path.join(HERE, "resample.csv"), "w") as f:
        f.write("# seed,sample bytes,samples,width,height,new width,new height,fnv1a of the resampled image\n")
        for case in range(240):
            sample_bytes = int(rng.choice([1, 2]))
            spp = int(rng.choice([2, 4]))
            kind = case % 4
            if kind == 3:  # nearest neighbour: one pixel wide or high
                w, h = (1, int(rng.integers(1, 60))) if rng.integers(0, 2) else (int(rng.integers(1, 60)), 1)
            else:
                w, h = int(rng.integers(2, 60)), int(rng.integers(2, 60))
            if kind == 0:  # enlargement
                nw, nh = int(rng.integers(w, 3 * w + 2)), int(rng.integers(h, 3 * h + 2))
            elif kind == 1:  # reduction
                nw, nh = int(rng.integers(1, w + 1)), int(rng.integers(1, h + 1))
            else:
                nw, nh = int(rng.integers(1, 90)), int(rng.integers(1, 90))
            seed = int(rng.integers(0, 2**32))
            image = source(seed, sample_bytes, spp, w, h)
            top = 0xFF if sample_bytes == 1 else 0xFFFF
            out = nearest(image, nw, nh) if w < 2 or h < 2 else bilinear(image, nw, nh, top)
            data = out.astype("<u2" if sample_bytes == 2 else np.uint8).tobytes()
            f.write("%d,%d,%d,%d,%d,%d,%d,%016x\n" % (seed, sample_bytes, spp, w, h, nw, nh, fnv1a(data)))


if __name__ == "__main__":
    main()
