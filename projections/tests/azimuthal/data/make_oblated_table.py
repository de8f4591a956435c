#!/usr/bin/python3
# Writes mil_os.csv, the reference table of Miller's oblated stereographic, from PROJ on the unit
# sphere. Every row: latitude, longitude (degrees), 0, then x and y.
# PROJ +proj=mil_os +R=1 rounds its polynomial's coefficients to four significant digits (0.9245 and
# 0.01943); each of its images w is taken back to the stereographic plane point z with mpmath
# (Newton on the tool's polynomial) and sent through the polynomial of the exact coefficients of
# the radii 39 deg 57' 25" and 52 deg 56' 30" (the convention transform). Points: random over the
# map's domain (the meridians 135 W to 178 E, south of 15 N only 105 W to 150 E) and its corners.
# Run: /usr/bin/python3 make_oblated_table.py (needs proj-bin and python3-mpmath)
import math
import os
import random
import sys

import mpmath

mpmath.mp.dps = 40

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "cylindric", "data"))
from make_cylindric_tables import run, text  # noqa: E402


def write(name, header, rows):
    with open(os.path.join(here, name), "w") as f:
        f.write("# latitude, longitude (degrees), unused, x, y; %s\n" % header)
        for row in rows:
            f.write(",".join(row) + "\n")


# ---- Miller oblated stereographic ----

RHO_EW = mpmath.mpf(39) + mpmath.mpf(57) / 60 + mpmath.mpf(25) / 3600
RHO_NS = mpmath.mpf(52) + mpmath.mpf(56) / 60 + mpmath.mpf(30) / 3600


def miller_constants():
    a = (1 - mpmath.cos(mpmath.radians(RHO_EW))) / (1 + mpmath.cos(mpmath.radians(RHO_EW)))
    b = (1 - mpmath.cos(mpmath.radians(RHO_NS))) / (1 + mpmath.cos(mpmath.radians(RHO_NS)))
    q = (b - a) / (a * a + a + b + b * b)
    scale = 1 / mpmath.sqrt((q * a + 1) * (a + 1))
    return scale, scale * q / 12


def miller_in_domain(lat, lon):
    if not (-135 <= lon <= 178):
        return False
    return lat >= 15 or -105 <= lon <= 150


def miller_table(rng):
    scale, cubic = miller_constants()
    pts = [(math.degrees(math.asin(rng.uniform(-1, 1))), rng.uniform(-180.0, 180.0)) for _ in range(6000)]
    pts += [(18.0, 20.0), (90.0, 0.0), (-90.0, 0.0), (15.0, -105.0), (15.0, 150.0), (89.0, 177.9), (-89.0, 149.9), (0.0, 0.0)]
    pts = [(text(lat), text(lon)) for lat, lon in pts if miller_in_domain(lat, lon)]
    answers = run(["proj", "-f", "%.17g", "+proj=mil_os", "+R=1"], ["%s %s" % (lon, lat) for lat, lon in pts])
    rows = []
    worst = 0
    for (lat, lon), answer in zip(pts, answers):
        w = mpmath.mpc(*(mpmath.mpf(v) for v in answer.split()))
        # The tool's polynomial w = 0.9245 z + 0.01943 z^3, taken back to z.
        z = w / mpmath.mpf("0.9245")
        for _ in range(60):
            z -= (mpmath.mpf("0.9245") * z + mpmath.mpf("0.01943") * z ** 3 - w) / (mpmath.mpf("0.9245") + 3 * mpmath.mpf("0.01943") * z ** 2)
        ours = scale * z + cubic * z ** 3
        worst = max(worst, abs(ours - w))
        rows.append([lat, lon, "0", repr(float(ours.real)), repr(float(ours.imag))])
    write("mil_os.csv", "PROJ +proj=mil_os +R=1, turned to the exact coefficients", rows)
    print("mil_os: %d rows; the tool's rounded coefficients move images by up to %.2e" % (len(rows), float(worst)))



if __name__ == "__main__":
    miller_table(random.Random(43))
