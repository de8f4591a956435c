#!/usr/bin/python3
# Writes the WGS 84 reference tables of the azimuthal family's tests from PROJ (proj-bin). On an
# ellipsoid a map of a sphere-only azimuthal computes on a sphere through an auxiliary latitude
# (conformal for the stereographic, authalic for the equal-area map, rectifying for the
# equidistant one); at a polar centre that is exactly the tool's ellipsoidal form:
#   aeqd_wgs84.csv   +proj=aeqd +ellps=WGS84 +lat_0=+-90 +lon_0   rho the meridian arc from the pole
#   laea_wgs84.csv   +proj=laea +ellps=WGS84 +lat_0=+-90 +lon_0   rho = a sqrt(q_p - q)
#   stere_wgs84.csv  +proj=stere +ellps=WGS84 +lat_0=+-90 +lon_0  rho = 2 a t / sqrt((1+e)^(1+e) (1-e)^(1-e)):
#                    ours is 2 a tan(pi/4 - chi/2) = 2 a t, the tool's picture times
#                    sqrt((1+e)^(1+e) (1-e)^(1-e)), which the tests apply
# (At oblique centres the tool's ellipsoidal forms are other maps than a sphere through an
# auxiliary latitude, and are not compared.)
# Rows as the other tables: latitude, longitude, centre latitude and longitude (degrees), p1 p2 p3
# (unused, 0), then the tool's x and y in metres. Points: random over the map's reach (all but the
# far pole's cap of 1 degree; the stereographic out to 120 degrees from its centre) and the hard
# ones: next to the centre, the far pole and the meridians +-180.
# Run: /usr/bin/python3 make_azimuthal_wgs84_tables.py (needs proj-bin)
import math
import os
import random
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "cylindric", "data"))
from make_cylindric_tables import run, text  # noqa: E402

CENTRES = [(90.0, 0.0), (-90.0, 0.0), (90.0, -100.0), (-90.0, 147.5)]
ROWS = 400


def points(rng, lat0, reach):
    """Points within `reach` degrees of the pole lat0."""
    sign = 1 if lat0 > 0 else -1
    floor = 90.0 - reach
    pts = []
    for lat in [90, 89.999999, 89.9, 80, 45, 1e-9, 0, -30, floor + 1e-6, floor]:
        if lat >= floor:
            for lon in [-180, 180, 0, 90, -45.5, 179.999999]:
                pts.append((sign * lat, lon))
    bottom = math.sin(math.radians(floor))
    for _ in range(ROWS):
        lat = math.degrees(math.asin(rng.uniform(bottom, 1.0)))
        pts.append((sign * lat, rng.uniform(-180, 180)))
    return [(text(a), text(b)) for a, b in pts]


def table(rng, name, proj, reach):
    rows = []
    for lat0, lon0 in CENTRES:
        definition = "+proj=%s +ellps=WGS84 +lat_0=%s +lon_0=%s" % (proj, text(lat0), text(lon0))
        pts = points(rng, lat0, reach)
        answers = run(["proj", "-f", "%.17g"] + definition.split(), ["%s %s" % (lon, lat) for lat, lon in pts])
        for (lat, lon), answer in zip(pts, answers):
            x, y = answer.split()[:2]
            if "*" in x or "inf" in (x + y).lower() or "nan" in (x + y).lower():
                continue
            rows.append([lat, lon, text(lat0), text(lon0), "0", "0", "0", x, y])
    print("%-16s %5d rows" % (name, len(rows)))
    with open(os.path.join(here, name), "w") as f:
        f.write("# latitude, longitude, centre latitude, centre longitude (degrees), p1, p2, p3, x, y (metres); PROJ +proj=%s +ellps=WGS84\n" % proj)
        for r in rows:
            f.write(",".join(r) + "\n")


def main():
    rng = random.Random(84)
    table(rng, "aeqd_wgs84.csv", "aeqd", 179)
    table(rng, "laea_wgs84.csv", "laea", 179)
    table(rng, "stere_wgs84.csv", "stere", 120)


if __name__ == "__main__":
    main()
