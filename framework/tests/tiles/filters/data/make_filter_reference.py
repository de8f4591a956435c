#!/usr/bin/python3
"""Writes filter.csv: the 3 x 3 alpha-weighted kernel filter computed with numpy, independently of
the C++ code, over random images of the four tile formats and a set of kernels.

A source image is the bytes SmallPRNG(seed).Fill writes into an aligned buffer, read as samples
of the format (16-bit little-endian), with every colour sample then lowered to at most its pixel's
alpha (valid premultiplied pixels). Outside the image counts as transparent black. Per pixel, with
A_i the alphas and C_i the colour samples of the 3 x 3 neighbourhood in row order and m the
sample maximum: zero when A_4 = 0 or S = k0 A_0 + ... + k8 A_8 is 0; otherwise each colour is
trunc(clamp((k0 C_0 + ... + k8 C_8) x (1 / S) x (A_4 x (1 / m)), 0, A_4 / m) x 255.9999999999 or
65535.99999999), and alpha A_4; the sums are formed left to right in double precision, as the
C++ code forms them. Results are given by the FNV-1a 64-bit hash of the filtered image's bytes.
Run with the system python3 and numpy; the tests only read the file.
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../decimation/data"))
from make_decimation_reference import SmallPRNG, fnv1a  # noqa: E402

KERNELS = [
    (0, 0, 0, 0, 1, 0, 0, 0, 0),
    (1, 2, 1, 2, 4, 2, 1, 2, 1),
    (0, -1, 0, -1, 5, -1, 0, -1, 0),
    (-0.25, -0.5, -0.25, -0.5, 2.75, -0.5, -0.25, -0.5, -0.25),
    (0, 0, 0, 0, 0, 0, 0, 0, 1),
    (0.1, 0.7, 0.05, 0.3, 0.0, 1.3, 0.2, 0.45, 0.9),
]


def source(seed, sample_bytes, spp, w, h):
    raw = SmallPRNG(seed).fill(w * h * spp * sample_bytes)
    image = raw.view("<u2" if sample_bytes == 2 else np.uint8).reshape(h, w, spp).copy()
    alpha = image[..., -1:]
    image[..., :-1] = np.minimum(image[..., :-1], alpha)
    return image


def kernel3x3(image, k, sample_bytes):
    h, w, spp = image.shape
    inverse_max = 0.00392156862745098 if sample_bytes == 1 else 1.5259021896696422e-05
    scale = 255.9999999999 if sample_bytes == 1 else 65535.99999999
    pad = np.zeros((h + 2, w + 2, spp), dtype=np.float64)
    pad[1:-1, 1:-1] = image
    n = [pad[i // 3:i // 3 + h, i % 3:i % 3 + w] for i in range(9)]
    alpha = n[4][..., -1]
    s = k[0] * n[0][..., -1]
    for i in range(1, 9):
        s = s + k[i] * n[i][..., -1]
    valid = (alpha != 0) & (s != 0)
    with np.errstate(divide="ignore", invalid="ignore"):
        inverse = 1 / s
    t = alpha * inverse_max
    out = np.zeros(image.shape, dtype=image.dtype)
    for c in range(spp - 1):
        total = k[0] * n[0][..., c]
        for i in range(1, 9):
            total = total + k[i] * n[i][..., c]
        with np.errstate(invalid="ignore", over="ignore"):
            u = total * inverse * t
        u = np.minimum(np.maximum(u, 0), t)
        out[..., c] = np.where(valid, np.trunc(np.where(valid, u, 0) * scale), 0).astype(image.dtype)
    out[..., -1] = np.where(valid, alpha, 0).astype(image.dtype)
    return out


def main():
    rng = np.random.default_rng(12113)
    with open(os.path.join(HERE, "filter.csv"), "w") as f:
        f.write("# seed,sample bytes,samples,width,height,kernel (9 weights),fnv1a of the filtered image\n")
        for case in range(96):
            sample_bytes = int(rng.choice([1, 2]))
            spp = int(rng.choice([2, 4]))
            w = int(rng.integers(1, 300))
            h = int(rng.integers(1, 150))
            seed = int(rng.integers(0, 2**32))
            k = KERNELS[case % len(KERNELS)]
            out = kernel3x3(source(seed, sample_bytes, spp, w, h), k, sample_bytes)
            data = out.astype("<u2" if sample_bytes == 2 else np.uint8).tobytes()
            f.write("%d,%d,%d,%d,%d,%s,%016x\n" % (seed, sample_bytes, spp, w, h, ",".join(repr(float(x)) for x in k),
                                                    fnv1a(data)))


if __name__ == "__main__":
    main()
