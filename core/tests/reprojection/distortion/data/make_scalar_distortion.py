#!/usr/bin/env python3
"""The scalar distortion S(a, b) at 2000 pairs of semi-axes, by mpmath at 40 digits.

S(a, b) = (2/pi) m cel(1/R, R^2, R^2, 1), m the smaller of |a| and |b| and R the larger over
the smaller, where cel(kc, p, A, B) = integral over [0, pi/2] of (A cos^2 t + B sin^2 t) /
((cos^2 t + p sin^2 t) sqrt(cos^2 t + kc^2 sin^2 t)) dt, integrated here directly (tanh-sinh
quadrature, the interval split where the integrand turns for large R).

Writes scalar_distortion.csv: a, b, S. Pairs: ratios spread over 1 .. 1e8 on a log scale, ratios a
hair above 1, both orders and signs, and magnitudes from 1e-6 to 1e6. Run from this folder.
"""
import random

import mpmath

mpmath.mp.dps = 40


def scalar(a, b):
    a, b = abs(mpmath.mpf(a)), abs(mpmath.mpf(b))
    m = min(a, b)
    r = max(a, b) / m
    kc, p = 1 / r, r * r

    def f(t):
        c2, s2 = mpmath.cos(t) ** 2, mpmath.sin(t) ** 2
        return (p * c2 + s2) / ((c2 + p * s2) * mpmath.sqrt(c2 + kc * kc * s2))

    # The integrand changes over a width of about 1/R near pi/2.
    edge = mpmath.pi / 2 - mpmath.atan(1 / r)
    points = [0, edge / 2, edge, (edge + mpmath.pi / 2) / 2, mpmath.pi / 2]
    return 2 / mpmath.pi * m * mpmath.quad(f, points)


rng = random.Random(4140)
pairs = []
for _ in range(1400):
    ratio = 10 ** rng.uniform(0, 8)
    scale = 10 ** rng.uniform(-6, 6)
    pairs.append((ratio * scale, scale))
for _ in range(300):
    ratio = 1 + 10 ** rng.uniform(-15, -2)
    pairs.append((scale := 10 ** rng.uniform(-3, 3), scale * ratio))
for _ in range(300):
    ratio = 10 ** rng.uniform(0, 3)
    scale = 10 ** rng.uniform(-2, 2)
    pairs.append((-scale if rng.random() < 0.5 else scale, (ratio * scale) * (-1 if rng.random() < 0.5 else 1)))

with open("scalar_distortion.csv", "w") as out:
    out.write("a,b,S\n")
    for a, b in pairs:
        out.write(f"{a!r},{b!r},{mpmath.nstr(scalar(a, b), 20)}\n")
