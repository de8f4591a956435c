#!/usr/bin/python3
# Writes tobmerc_poles.csv: Tobler-Mercator on the unit sphere next to its poles, where the image
# runs off to infinity, from mpmath at 50 digits and from PROJ (proj-bin, +proj=tobmerc +R=1).
# Every row: latitude, longitude (radians, the doubles themselves, as repr writes them), then
# mpmath's x = lambda cos^2 phi and y = asinh(tan phi) of those very doubles, then the tool's x and
# y (the angles handed to it in radians, with its 'r' suffix, so it reads the same doubles).
# Latitudes: distances from the pole of 10^-k radians and degrees (k = 0 .. 15), of 1 to 1000 units
# of the pole's last place, and random distances log-uniform from 1e-16 to 1 rad, both
# hemispheres; longitudes +-pi, +-1 and random ones.
# Run: /usr/bin/python3 make_tobler_mercator_pole_table.py [rows]   (needs proj-bin, python3-mpmath)
# The test reads the committed table (the default 100 random latitudes beside the fixed ones); more
# rows make a longer sweep for a run by hand (LUM_TOBLER_POLE_TABLE names such a file).
import math
import os
import random
import subprocess
import sys

from mpmath import asinh, cos, mp, mpf, tan

here = os.path.dirname(os.path.abspath(__file__))
HALF_PI = math.pi / 2  # the double kHalfPi
mp.dps = 50


def latitudes(rng, count):
    distances = [10.0 ** -k for k in range(16)] + [math.radians(10.0 ** -k) for k in range(11)]
    lats = [HALF_PI - d for d in distances if d < HALF_PI]
    below = HALF_PI
    for step in range(1, 1001):
        below = math.nextafter(below, 0.0)
        if step in (1, 2, 3, 5, 10, 30, 100, 300, 1000):
            lats.append(below)
    for _ in range(count):
        lats.append(HALF_PI - 10.0 ** rng.uniform(-16, 0))
    lats = [phi for phi in lats if 0 < phi < HALF_PI]
    return lats + [-phi for phi in lats]


def rows(rng, count):
    out = []
    for phi in latitudes(rng, count):
        for lam in (math.pi, -math.pi, 1.0, rng.uniform(-math.pi, math.pi)):
            out.append((phi, lam))
    return out


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 100
    rng = random.Random(95)
    pts = rows(rng, count)
    answers = subprocess.run(["proj", "-f", "%.17g", "+proj=tobmerc", "+R=1"],
                             input="".join("%rr %rr\n" % (lam, phi) for phi, lam in pts),
                             capture_output=True, text=True, check=True).stdout.split("\n")
    name = "tobmerc_poles.csv" if count == 100 else "tobmerc_poles_%d.csv" % count
    worst = 0.0
    with open(os.path.join(here, name), "w") as f:
        f.write("# latitude, longitude (radians), x, y (mpmath, 50 digits), x, y (PROJ +proj=tobmerc +R=1); see the script\n")
        for (phi, lam), answer in zip(pts, answers):
            p, l = mpf(phi), mpf(lam)
            x, y = l * cos(p) ** 2, asinh(tan(p))
            tool = answer.split()
            f.write("%r,%r,%s,%s,%s,%s\n" % (phi, lam, mp.nstr(x, 17), mp.nstr(y, 17), tool[0], tool[1]))
            worst = max(worst, abs(float((mpf(tool[1]) - y) / y)))
    print(name, len(pts), "rows; the tool's y within %.2e of mpmath's (relative)" % worst)


if __name__ == "__main__":
    main()
