#!/usr/bin/python3
# Writes the pseudoconic family's reference tables from PROJ (proj-bin). Every row: latitude,
# longitude (degrees, the very decimals given to the tool), the case's parameters (degrees), then
# PROJ's x and y on the unit sphere (+R=1) or in units of the semimajor axis (+a=1):
#   bonne.csv   standard parallel phi1 (our latitude of origin set to phi1, which PROJ's bonne puts
#               at the origin):  +proj=bonne +lat_1=phi1 +R=1; phi1 = 90 is Werner
#   poly.csv    datum (0 the unit sphere, 1 WGS 84), latitude of origin phi0 (signed, also south):
#               +proj=poly +lat_0=phi0 (+R=1 | +a=1 +rf=298.257223563)
#   rpoly.csv   latitude of origin phi0 and standard parallel phi1: +proj=rpoly +lat_0 +lat_ts +R=1
# Points: random ones uniform over the sphere and the hard ones: the poles and 1e-6 degrees from
# them, the meridians +-180 and +-179.999999, the equator and 1e-7 degrees from it, the standard
# parallel and the latitude of origin, points about Bonne's series threshold (phi1 = 0.57 degrees).
# Run: /usr/bin/python3 make_pseudoconic_tables.py (needs proj-bin)
import math
import os
import random
import sys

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


def table(name, header, cases, rng):
    rows = [header]
    for params, definition, extra in cases:
        pts = points(rng, extra)
        answers = run(["proj", "-f", "%.17g"] + definition.split(), ["%s %s" % (lon, lat) for lat, lon in pts])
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
    table("poly.csv", "# latitude, longitude, datum, latitude of origin, x, y; PROJ poly (see the script)",
          [((d, p), "+proj=poly +lat_0=%s %s" % (text(p), "+R=1" if d == 0 else "+a=1 +rf=298.257223563"), (p,))
           for d in (0, 1) for p in (0.0, 30.0, -40.0, 60.0, -12.5)], rng)
    table("rpoly.csv", "# latitude, longitude, latitude of origin, standard parallel, x, y; PROJ rpoly (see the script)",
          [((a, b), "+proj=rpoly +lat_0=%s +lat_ts=%s +R=1" % (text(a), text(b)), (a, b)) for a, b in ((0.0, 45.0), (20.0, 0.0), (-30.0, 60.0), (10.0, -45.0))],
          rng)


main()
