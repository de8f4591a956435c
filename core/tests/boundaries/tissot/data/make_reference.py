#!/usr/bin/env python3
"""Reference singular value decompositions of 2x2 Jacobians for the Tissot tests.

Writes reference.csv beside this script: one row per matrix J (row-major) with numpy's singular
values s1 >= s2 and the first left singular vector (u0, u1). The rows cover random matrices over
scales 1e-4 to 1e3 (about half of them reflecting, det < 0), scaled rotations and scaled mirrors
(circles whose axes are undetermined). Run with python3 and numpy; the tests only read the table.
"""
import csv
import math
import os

import numpy as np

rng = np.random.default_rng(20240611)
rows = []


def add(kind, J):
    U, S, Vt = np.linalg.svd(J)
    rows.append([kind] + [repr(float(v)) for v in J.flatten()] +
                [repr(float(S[0])), repr(float(S[1])), repr(float(U[0, 0])), repr(float(U[1, 0]))])


for _ in range(1200):
    scale = 10.0 ** rng.uniform(-4, 3)
    add("random", rng.normal(size=(2, 2)) * scale)
for _ in range(150):
    k = 10.0 ** rng.uniform(-4, 3)
    t = rng.uniform(-math.pi, math.pi)
    c, s = math.cos(t), math.sin(t)
    add("rotation", np.array([[c, -s], [s, c]]) * k)
for _ in range(150):
    k = 10.0 ** rng.uniform(-4, 3)
    t = rng.uniform(-math.pi, math.pi)
    c, s = math.cos(t), math.sin(t)
    add("mirror", np.array([[c, s], [s, -c]]) * k)

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference.csv")
with open(path, "w", newline="") as f:
    w = csv.writer(f, lineterminator="\n")
    w.writerow(["kind", "j00", "j01", "j10", "j11", "s1", "s2", "u0", "u1"])
    w.writerows(rows)
