#!/usr/bin/python3
# Writes the pseudoconic family's reference tables from PROJ (proj-bin) and, for the American and
# rectangular polyconics, from the formulas themselves at 50 digits (python3-mpmath). Every row: latitude,
# longitude (degrees, the very decimals given to the tool), the case's parameters (degrees), then
# x and y on the unit sphere (+R=1) or in units of the semimajor axis (+a=1):
#   bonne.csv   standard parallel phi1 (our latitude of origin set to phi1, which PROJ's bonne puts
#               at the origin):  PROJ +proj=bonne +lat_1=phi1 +R=1; phi1 = 90 is Werner
#   poly.csv    datum (0 the unit sphere, 1 WGS 84), latitude of origin phi0 (signed, also south):
#               x = N cot phi sin E, y = M(phi) - M(phi0) + N cot phi (1 - cos E), E = lambda sin phi,
#               N = 1 / sqrt(1 - e^2 sin^2 phi), M the meridian arc by quadrature, at 50 digits
#               and rounded once (PROJ's 1 - cos E rounds to 0 next to the equator: 7.8e-10 off
#               in y at 1e-7 degrees)
#   rpoly.csv   latitude of origin phi0 and standard parallel phi1, the rectangular polyconic at
#               50 digits: E = 2 atan(A sin phi), A = tan(lambda s / 2) / s, s = sin |phi1|, the
#               rest as the American polyconic's (PROJ's +proj=rpoly +lat_0 +lat_ts +R=1 rounds as
#               its poly does: 2.3e-9 off at 1e-7 degrees)
# Points: random ones uniform over the sphere and the hard ones: the poles and 1e-6 degrees from
# them, the meridians +-180 and +-179.999999, the equator and 1e-7 degrees from it, the standard
# parallel and the latitude of origin, points about Bonne's series threshold (phi1 = 0.57 degrees).
# Run: /usr/bin/python3 make_pseudoconic_tables.py (needs proj-bin and python3-mpmath)
import math
import os
import random
import sys

import mpmath

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "cylindric", "data"))
from make_cylindric_tables import run, text  # noqa: E402

RANDOM_ROWS = 260


def points(rng, extra=()):
    pts = []
    for lat in (90.0, -90.0, 89.999999, -89.999999, 0.0, 1e-7, -1e-7, 45.0, -45.0) + tuple(extra):
        for lon in (0.0, 180.0, -180.0, 179.999999, -179.999999, 90.0, -33.3, 1e-9):
            pts.append((lat, lon))
    for _ in range(RANDOM_ROWS):
        pts.append((math.degrees(math.asin(rng.uniform(-1, 1))), rng.uniform(-180.0, 180.0)))
    return [(text(a), text(b)) for a, b in pts]


def polyconic(definition, lines):
    """The polyconic of `definition` at 50 digits, as proj's rows: 'poly <datum> <phi0>' the American
    polyconic, 'rpoly <phi0> <phi1>' the rectangular one on the sphere."""
    mpmath.mp.dps = 50
    kind, first, second = definition.split()
    datum, phi0 = (first, second) if kind == 'poly' else ('0', first)
    e2 = 0 if datum == '0' else 1 / mpmath.mpf(298.257223563) * (2 - 1 / mpmath.mpf(298.257223563))
    radians = lambda degrees: mpmath.mpf(degrees) * mpmath.pi / 180
    arc = lambda phi: (1 - e2) * mpmath.quad(lambda t: (1 - e2 * mpmath.sin(t) ** 2) ** -1.5, [0, phi])
    m0 = arc(radians(phi0))
    out = []
    for line in lines:
        lon, lat = (radians(v) for v in line.split())
        if kind == 'rpoly':
            s = mpmath.sin(abs(radians(second)))
            a = mpmath.tan(lon * s / 2) / s if s != 0 else lon / 2
        if lat == 0:
            x, y = (lon if kind == 'poly' else 2 * a), -m0
        else:
            e = lon * mpmath.sin(lat) if kind == 'poly' else 2 * mpmath.atan(a * mpmath.sin(lat))
            r = mpmath.cot(lat) / mpmath.sqrt(1 - e2 * mpmath.sin(lat) ** 2)
            x, y = r * mpmath.sin(e), arc(lat) - m0 + 2 * r * mpmath.sin(e / 2) ** 2
        out.append("%s %s" % (repr(float(x)), repr(float(y))))
    return out


def table(name, header, cases, rng):
    rows = [header]
    for params, definition, extra in cases:
        pts = points(rng, extra)
        lines = ["%s %s" % (lon, lat) for lat, lon in pts]
        answers = polyconic(definition, lines) if "poly " in definition else run(["proj", "-f", "%.17g"] + definition.split(), lines)
        for (lat, lon), answer in zip(pts, answers):
            x, y = answer.split()[:2]
            if "inf" in (x + y) or "*" in (x + y):
                continue
            rows.append(",".join([lat, lon] + [text(p) for p in params] + [x, y]))
    with open(os.path.join(here, name), "w") as out:
        out.write("\n".join(rows) + "\n")
    print(name, len(rows) - 1, "rows")


def main():
    rng = random.Random(76)
    table("bonne.csv", "# latitude, longitude, standard parallel, x, y; PROJ bonne (see the script)",
          [((p,), "+proj=bonne +lat_1=%s +R=1" % text(p), (p, p + 1e-6)) for p in (45.0, 30.0, -40.0, 90.0, -90.0, 5.0, 0.573, -0.573, 0.3, 70.0)],
          rng)
    table("poly.csv", "# latitude, longitude, datum, latitude of origin, x, y; the American polyconic at 50 digits (see the script)",
          [((d, p), "poly %d %s" % (d, text(p)), (p,))
           for d in (0, 1) for p in (0.0, 30.0, -40.0, 60.0, -12.5)], rng)
    table("rpoly.csv", "# latitude, longitude, latitude of origin, standard parallel, x, y; the rectangular polyconic at 50 digits (see the script)",
          [((a, b), "rpoly %s %s" % (text(a), text(b)), (a, b)) for a, b in ((0.0, 45.0), (20.0, 0.0), (-30.0, 60.0), (10.0, -45.0))],
          rng)


main()
