#!/usr/bin/python3
# Writes the miscellaneous family's reference tables from PROJ (proj-bin). Every row of
# <name>.csv: latitude, longitude (degrees, the very decimals given to the tool), then PROJ's x and
# y on the unit sphere, from +proj=<name> +R=1, for
#   vandg vandg2 vandg3 vandg4   van der Grinten I to IV
#   denoy larr gins8 natearth    Denoyer semi-elliptical, Larrivée, TsNIIGAiK (Ginzburg VIII) and
#                                Natural Earth (our polynomial style)
# PROJ's vandg2 adds 1e-10 under the square root of its y (y = pi sqrt(1 - x1 (x1 + 2A) + 1e-10)),
# which moves y by up to pi 1e-5 at the equator: the script takes it back out of the tool's y.
# PROJ's natearth2, lask and the others of its list are other maps than ours and are not compared.
# Points: random ones uniform over the sphere and the hard ones: the poles and 1e-6 degrees from
# them, the meridians +-180, +-179.999999 and +-90, the central meridian and 1e-7 degrees from it,
# the equator and 1e-7 degrees from it, and points about the formulas' series thresholds (van der
# Grinten I: |lambda| 1e-6 rad, |phi| 1e-5; II: |phi| 0.002, |lambda| 0.001; III: |lambda| 1e-4;
# IV: |phi| 1e-4).
# vandg4_digits.csv holds van der Grinten IV from its own formulas at 100 digits (python3-mpmath),
# whose differences of large numbers lose up to 60 of them next to the equator, the central
# meridian and the poles: random points and points within 1e-14 to 1 degree of the equator, the
# central meridian and the poles, rounded once.
# Run: /usr/bin/python3 make_miscellaneous_tables.py [--digits] (needs proj-bin and python3-mpmath;
# --digits writes vandg4_digits.csv alone)
import math
import os
import random
import sys

import mpmath

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "cylindric", "data"))
from make_cylindric_tables import run, text  # noqa: E402

RANDOM_ROWS = 1800
R = math.degrees(1)
THRESHOLD_LATITUDES = (1e-5 * R, 0.9e-5 * R, 0.002 * R, 0.0019 * R, 1e-4 * R, 0.99e-4 * R, -1e-4 * R)
THRESHOLD_LONGITUDES = (1e-6 * R, 0.9e-6 * R, 0.001 * R, 0.00099 * R, 1e-4 * R, 0.99e-4 * R, -1e-4 * R)


def points(rng):
    pts = []
    lats = (90.0, -90.0, 89.999999, -89.999999, 0.0, 1e-7, -1e-7, 45.0, -60.0) + THRESHOLD_LATITUDES
    lons = (0.0, 180.0, -180.0, 179.999999, -179.999999, 90.0, -90.0, 1e-7, -1e-7, 1e-9) + THRESHOLD_LONGITUDES
    for lat in lats:
        for lon in lons:
            pts.append((lat, lon))
    for _ in range(RANDOM_ROWS):
        pts.append((math.degrees(math.asin(rng.uniform(-1, 1))), rng.uniform(-180.0, 180.0)))
    return [(text(a), text(b)) for a, b in pts]


def main():
    rng = random.Random(76)
    for name in ("vandg", "vandg2", "vandg3", "vandg4", "denoy", "larr", "gins8", "natearth"):
        pts = points(rng)
        answers = run(["proj", "-f", "%.17g", "+proj=%s" % name, "+R=1"], ["%s %s" % (lon, lat) for lat, lon in pts])
        rows = ["# latitude, longitude, x, y; PROJ %s +R=1 (see the script)" % name]
        for (lat, lon), answer in zip(pts, answers):
            x, y = answer.split()[:2]
            if "inf" in (x + y) or "*" in (x + y):
                continue
            if name == "vandg2":
                v = float(y) / math.pi
                y = repr(math.copysign(math.pi * math.sqrt(max(0.0, v * v - 1e-10)), v))
            rows.append(",".join([lat, lon, x, y]))
        with open(os.path.join(here, name + ".csv"), "w") as out:
            out.write("\n".join(rows) + "\n")
        print(name, len(rows) - 1, "rows")


def van_der_grinten_iv(lat, lon):
    """Van der Grinten IV's x and y on the unit sphere from its formulas, at the context's digits."""
    pi = mpmath.pi
    P, L = abs(mpmath.mpf(lat)) * pi / 180, abs(mpmath.mpf(lon)) * pi / 180
    if P == 0:
        return mpmath.sign(lon) * L, mpmath.mpf(0)
    if L == 0 or abs(mpmath.mpf(lat)) == 90:
        return mpmath.mpf(0), mpmath.sign(lat) * P
    B = 2 * P / pi
    C = (8 * B - (B * B + 2) * B * B - 5) / (2 * B * B * (B - 1))
    q = 2 * L / pi + pi / (2 * L)
    D = mpmath.sqrt(q * q - 4) * (1 if L > pi / 2 else -1)
    x1 = (C + B) ** 2
    t = 3 * C + B
    f = (1 - B * B) * ((4 * C * C + t * t) * B * B + (12 * B + 4 * C) * C ** 3) + (C * C * D * D + B * B - 1) * x1
    X = ((x1 + C * C - 1) * D + 2 * mpmath.sqrt(f)) / (D * D + 4 * x1)
    Y = mpmath.sqrt(X * D + 1 - X * X)
    return mpmath.sign(lon) * pi / 2 * X, mpmath.sign(lat) * pi / 2 * Y


def digits_points(rng):
    pts = [(0.98488, 0.001), (-0.98488, -0.001)]
    for k in range(15):
        band = 10.0 ** -k
        for _ in range(12):
            lat, lon = rng.uniform(-90.0, 90.0), rng.uniform(-180.0, 180.0)
            pts.append((lat, rng.choice((1, -1)) * band * rng.uniform(0.5, 1)))  # the central meridian
            pts.append((rng.choice((1, -1)) * band * rng.uniform(0.5, 1), lon))  # the equator
            pts.append((rng.choice((1, -1)) * (90 - band * rng.uniform(0.5, 1)), lon))  # the poles
    for lat in (1e-4 * R, 0.99e-4 * R, 1e-12 * R, 0.99e-12 * R, 0.98488, 45.0):
        for lon in (1e-9, 0.001, 1.0, 90.0, 90.0 + 1e-9, 179.999999, 180.0):
            pts.append((lat, lon))
    for _ in range(1000):
        pts.append((math.degrees(math.asin(rng.uniform(-1, 1))), rng.uniform(-180.0, 180.0)))
    return [(text(a), text(b)) for a, b in pts]


def digits_table():
    mpmath.mp.dps = 100
    rows = ["# latitude, longitude, x, y; van der Grinten IV's formulas at 100 digits (see the script)"]
    for lat, lon in digits_points(random.Random(95)):
        x, y = van_der_grinten_iv(lat, lon)
        rows.append(",".join([lat, lon, repr(float(x)), repr(float(y))]))
    with open(os.path.join(here, "vandg4_digits.csv"), "w") as out:
        out.write("\n".join(rows) + "\n")
    print("vandg4_digits", len(rows) - 1, "rows")


if len(sys.argv) > 1 and sys.argv[1] == "--digits":
    digits_table()
else:
    main()
    digits_table()
