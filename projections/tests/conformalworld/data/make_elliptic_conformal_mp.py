#!/usr/bin/python3
# Writes the reference table of the conformal world in an ellipse with mpmath at 50 digits, from
# its published forward as it stands (the cancellations next to the central meridian, the equator
# and the meridians +-180 are absorbed by the digits), the integral of the first kind of
# amplitude arctan x for the complementary modulus kc being mpmath's ellipf(arctan x, 1 - kc^2).
# The scale factor E is made as the map makes it: 1 over the derivative at 0 of the quadratic
# through (0, 0), (0.001, x1), (1e-5, x2) along the equator. The formulas are evaluated at the
# doubles that the tests hand the map (degrees times the double pi/180, the modular angle times
# 0.017453292519943295). Every row: latitude, longitude, modular angle (degrees), then x and y to
# 17 significant digits. Points, for the angles 23 53'45" (the default), 5, 45 and 80: 600 uniform
# random over the globe each and the hard ones (the poles at several longitudes, the meridians 0
# and +-180, the equator, and points within 1e-7 degrees of them).
#   elliptic_conformal_mp.csv
import random
from pathlib import Path

import mpmath as mp

mp.mp.dps = 50
OUT = Path(__file__).resolve().parent
DEGREE = 0.017453292519943295
random.seed(4513)


def clamp0(x):
    return x if x > 0 else mp.mpf(0)


def el2(x, kc):
    m = 1 - kc * kc
    if mp.isinf(x):
        return mp.ellipk(m) if x > 0 else -mp.ellipk(m)
    return mp.ellipf(mp.atan(x), m)


def divide(n, d):
    if d == 0:
        return mp.inf if n > 0 else -mp.inf if n < 0 else mp.nan
    return n / d


class Map:
    def __init__(self, theta):
        t = mp.mpf(theta) * mp.mpf(DEGREE)
        self.s, self.c = mp.sin(t), mp.cos(t)
        self.K = mp.ellipk(self.c ** 2)
        self.mu = mp.pi / (self.K * 4)
        self.E = 1
        x1, x2 = self.forward(mp.mpf(0), mp.mpf(0.001))[0], self.forward(mp.mpf(0), mp.mpf(1e-5))[0]
        d01 = x1 / mp.mpf(0.001)
        d12 = (x2 - x1) / (mp.mpf(1e-5) - mp.mpf(0.001))
        d012 = (d12 - d01) / mp.mpf(1e-5)
        self.E = 1 / (d01 + d012 * (0 - mp.mpf(0.001)))

    def forward(self, phi, lam):
        s, c = self.s, self.c
        Cp, Cl = mp.cos(phi), mp.cos(lam)
        p = Cl * Cp
        q = (1 - c) * 2 * Cp
        a = (1 - p) * s * s
        d = (p + 1) * (c + 1)
        g = q - d
        e = d + q
        f = a - mp.sqrt(clamp0(a * a - c * 4 * g * e))
        h = mp.sqrt(clamp0((e * 2 * c) ** 2 - f * f))
        u = f / (g * 2)
        l = clamp0(1 - u * u)
        L = el2(mp.sqrt(divide(l, clamp0(s * s - l))), c)
        M = el2(-divide(f, h), s)
        o = mp.exp(self.mu * L)
        v = (self.K - M) * self.mu
        sx = -1 if lam < 0 else 1
        sy = -1 if phi < 0 else 1
        return sx * mp.sin(v) * (1 / o + o) * self.E, mp.cos(v) * sy * (o - 1 / o) * self.E


hard_lat = [0, 1e-7, -1e-7, 30, -45, 89.9999999, -89.9999999, 90, -90]
hard_lon = [0, 1e-7, -1e-7, 60, -120, 179.9999999, -179.9999999, 180, -180]
with open(OUT / "elliptic_conformal_mp.csv", "w") as out:
    out.write("# latitude,longitude,modular angle,x,y by mpmath at 50 digits (conformal world in an ellipse)\n")
    for theta in (23.895833333333332, 5, 45, 80):
        m = Map(theta)
        points = [(lat, lon) for lat in hard_lat for lon in hard_lon]
        points += [(round(mp.degrees(mp.asin(random.uniform(-1, 1))), 9), round(random.uniform(-180, 180), 9)) for _ in range(600)]
        for lat, lon in points:
            x, y = m.forward(mp.mpf(float(lat) * DEGREE), mp.mpf(float(lon) * DEGREE))
            out.write(f"{lat},{lon},{theta},{mp.nstr(x, 17)},{mp.nstr(y, 17)}\n")
