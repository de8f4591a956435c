#!/usr/bin/python3
# Writes the reference radii of curvature of the Eisenlohr map's isocols with mpmath at 30 digits.
# The isocols are the level lines of the areal scale s = |w|^2, w the map's complex derivative
#   w = -(tau^2 + 1) (3 + 2 sqrt 2) e^(i lambda) / Z^2, Z = z + 1 + sqrt 2 sqrt z,
#   z = tau e^(i lambda), tau = tan((pi/2 - |phi|)/2).
# On the unit sphere the space curvature of a level line is sqrt(1 + kg^2), kg its geodesic
# curvature, the divergence of the unit normal grad s / |grad s| in the orthonormal frame
# (north, east); s's partials come from mpmath's numeric differentiation at 30 digits.
# Every row: latitude, longitude (degrees), the radius 1 / sqrt(1 + kg^2) to 15 significant
# digits. Points: a grid every 10 degrees in latitude (-80 to 80) and 15 in longitude (-165 to
# 165), 1500 random ones within 85 degrees of latitude and 175 of longitude, and the hard ones:
# next to the centre (where the isocols close into small loops), the poles, the outline and the
# equator. The centre itself, where the gradient vanishes, is left out.
#   eisenlohr_isocol_mp.csv
import random
from pathlib import Path

import mpmath as mp

mp.mp.dps = 30
OUT = Path(__file__).resolve().parent
DEGREE = 0.017453292519943295
random.seed(4512)
R2 = mp.sqrt(2)
F = 3 + 2 * R2


def areal(phi, lam):
    tau = mp.tan((mp.pi / 2 - abs(phi)) / 2)
    e = mp.expj(lam)
    z = tau * e
    Z = z + 1 + R2 * mp.sqrt(z)
    w = -(tau * tau + 1) * F * e / (Z * Z)
    return abs(w) ** 2


def radius(phi, lam):
    d = lambda i, j: mp.diff(areal, (phi, lam), (i, j))
    P, Q = d(1, 0), d(0, 1)
    Pp, Pl, Ql = d(2, 0), d(1, 1), d(0, 2)
    c, s = mp.cos(phi), mp.sin(phi)
    G = mp.sqrt(P * P + Q * Q / (c * c))
    Gp = (P * Pp + Q * Pl / (c * c) + Q * Q * s / c ** 3) / G
    Gl = (P * Pl + Q * Ql / (c * c)) / G
    # div(a e_north + b e_east) = (d(a cos phi)/dphi + db/dlambda) / cos phi, a = P/G, b = Q/(cG)
    dA = -s * P / G + c * Pp / G - c * P * Gp / (G * G)
    dB = Ql / (c * G) - Q * Gl / (c * G * G)
    kg = (dA + dB) / c
    return 1 / mp.sqrt(1 + kg * kg)


points = [(lat, lon) for lat in range(-80, 81, 10) for lon in range(-165, 166, 15) if (lat, lon) != (0, 0)]
points += [(round(random.uniform(-85, 85), 6), round(random.uniform(-175, 175), 6)) for _ in range(1500)]
hard = [0.001, 0.1, 1, 89, 89.9, 89.999]
points += [(sign * lat, lon) for sign in (-1, 1) for lat in hard for lon in (-179.9, -120, -45, -0.001, 0, 0.001, 30, 90, 179, 179.999)]
points += [(lat, sign * lon) for sign in (-1, 1) for lon in (0.001, 0.1, 179.9, 179.999) for lat in (-60, -5, 0, 5, 60)]
with open(OUT / "eisenlohr_isocol_mp.csv", "w") as out:
    out.write("# latitude,longitude,isocol radius of curvature by mpmath at 30 digits (eisenlohr)\n")
    for lat, lon in points:
        # the doubles the tests hand the analyzer
        phi, lam = mp.mpf(lat * DEGREE), mp.mpf(lon * DEGREE)
        out.write(f"{lat},{lon},{mp.nstr(radius(phi, lam), 15)}\n")
