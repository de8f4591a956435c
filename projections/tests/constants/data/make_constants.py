#!/usr/bin/env python3
"""Writes family_constants.txt: the start-up constants of the globular, Gilbert and polyhedral
code, each computed from its defining rule with Python's math and cmath, as "name value" lines
with the value in shortest round-trip form. The test compares the program's values with these
to 1e-15 relative (exact zeros exactly).

Run from this folder: python3 make_constants.py > family_constants.txt
"""
import cmath
import math

PI = math.pi
rows = []


def put(name, value):
    rows.append((name, float(value)))


put("globular.ptolemyII", (50 / 60 + 23) * (PI / 180))

theta = 5 * PI / 180
s, c = math.sin(theta), math.cos(theta)
g3 = math.tan(2.5 * PI / 180)
put("gilbert.g1", s / (1 + c) if abs(s) < 0.1 else (1 - c) / s)
put("gilbert.g2", math.sqrt(2 * c / (1 + c)))
put("gilbert.g3", g3)
put("gilbert.g4", g3 / math.sqrt(1 - g3 * g3))
put("gilbert.g5", math.sqrt(2) / 2)
put("gilbert.g6", 2 * math.atan(math.sqrt(1 - g3 * g3)))

angles = {18: 18 * PI / 180, 20: 20 * PI / 180, 25: 25 * PI / 180, 30: PI / 6, 36: PI / 5,
          45: PI / 4, 60: PI / 3, 65: 65 * PI / 180, 135: 3 * PI / 4, 150: 5 * PI / 6,
          155: 155 * PI / 180, -40: -40 * PI / 180, -170: -170 * PI / 180}
for d, v in angles.items():
    put("polyhedral.deg%d" % d, v)

r2, r3, r5 = math.sqrt(2), math.sqrt(3), math.sqrt(5)
put("polyhedral.sqrt2", r2)
put("polyhedral.sqrt3", r3)
put("polyhedral.sqrt5", r5)
put("polyhedral.halfSqrt2", r2 * 0.5)
put("polyhedral.goldenRatio", (1 + r5) / 2)

G = math.gamma
sqrt_pi = math.sqrt(PI)
i = 1j
K = [G(1 / 3) * G(1 / 2) / (3 * G(5 / 6)),
     (r2 / 2) * (PI / 2),
     r3 * 2 * PI / 9,
     2 ** (1 / 5) * G(3 / 5) * G(9 / 10) / sqrt_pi,
     G(5 / 6) * G(1 / 3) / (3 * G(7 / 6))]
M = [abs(1.5 * 2 ** (5 / 6) * (-1 + i * r3) / cmath.exp((2 / 3) * cmath.log(i * r2))),
     abs(-3 * r2 * (1 + i) / (i * 3 ** 0.25)),
     abs(3 * r2 * (-1 + i * r3) / cmath.exp((2 / 3) * cmath.log(i * r2))),
     5 * 54 ** (1 / 5),
     abs(7.5 * 5 ** (1 / 6) * (-1 + i * r3) * r5 ** (-2 / 3))]
tetra_c = -3 * G(1 / 3) * G(7 / 6) / sqrt_pi * (r3 + i)
deg54 = 54 * PI / 180
C = [tetra_c,
     -(r2 / 2) * sqrt_pi * G(1 / 4) / G(3 / 4) * (1 + i),
     tetra_c,
     -G(1 / 5) * G(3 / 10) / sqrt_pi * complex(math.cos(deg54), math.sin(deg54)),
     tetra_c]
A = [math.atan((1 / 3) / math.sqrt(8 / 9)),
     math.acos(math.sqrt(2 / 3)),
     math.atan(r2 / 2),
     math.acos(2 * math.sqrt(2 / 3) / math.sqrt(5 + r5)),
     math.acos(4 / (r3 * math.sqrt(10 + 2 * r5)))]
for n in range(5):
    put("polyhedral.solid%d.k" % n, K[n])
    put("polyhedral.solid%d.m" % n, M[n])
    put("polyhedral.solid%d.c.re" % n, C[n].real)
    put("polyhedral.solid%d.c.im" % n, C[n].imag)
    put("polyhedral.solid%d.alpha" % n, A[n])

put("polyhedral.adamsHexagon.re", -4 * PI * PI / (9 * G(2 / 3) ** 3))
put("polyhedral.adamsHexagon.im", 0)

# Rot(θ) = (cos θ, sin θ, -sin θ, cos θ), with the exact elements the family stores: 0 and ±1
# for ±90 and 180 degrees, ±0.5 for the multiples of 30 degrees, ±√2·0.5 for ±45 and ±135.
for d in (5, 18, -30, 30, -36, 36, -45, 45, -54, -60, 60, -72, 72, -90, 90, -108, 108, -120, 120,
          -126, 126, -135, 135, -144, 144, -150, 150, 162, 180):
    t = angles.get(abs(d), abs(d) * PI / 180) * (1 if d > 0 else -1)
    cos_t, sin_t = math.cos(t), math.sin(t)
    if d % 90 == 0:
        cos_t, sin_t = {90: (0.0, 1.0), -90: (0.0, -1.0), 180: (-1.0, 0.0)}[d]
    elif d % 30 == 0 and abs(d) in (30, 150):
        sin_t = math.copysign(0.5, d)
    elif d % 30 == 0:
        cos_t = 0.5 if abs(d) == 60 else -0.5
    elif d % 45 == 0:
        cos_t = r2 * 0.5 if abs(d) == 45 else -r2 * 0.5
        sin_t = math.copysign(r2 * 0.5, d)
    put("polyhedral.rot%d.a" % d, cos_t)
    put("polyhedral.rot%d.b" % d, sin_t)
    put("polyhedral.rot%d.c" % d, -sin_t + 0.0)
    put("polyhedral.rot%d.d" % d, cos_t)

for name, value in rows:
    print(name, repr(value))
