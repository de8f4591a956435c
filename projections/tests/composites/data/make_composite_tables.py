#!/usr/bin/python3
# Writes the reference tables of the composite maps' tests from PROJ (proj-bin) on the unit sphere
# (+R=1): the maps each composite equals at the ends of its weight (and, for the morphs, at the
# joints between its stages). Every row: latitude, longitude (degrees, the very decimals given to
# the tool), then the tool's x and y.
#   moll.csv        +proj=moll            NGS4 at p = 1; NGS5, NGS6 at p = 0
#   ortho_n.csv     +proj=ortho +lat_0=90 NGS1 at p = 0 (northern hemisphere)
#   laea_n.csv      +proj=laea +lat_0=90  NGS1 at p = 1 (northern hemisphere), NGS2
#   laea_e.csv      +proj=laea +lat_0=0   NGS3 at p = 0
#   poly.csv        +proj=poly            NGS3 at p = 1/3
#   mill.csv        +proj=mill            NGS3 at p = 2/3, NGS4 at p = 1/2
#   merc.csv        +proj=merc            NGS3 at p = 1, NGS4 at p = 0 (|latitude| up to the cut,
#                                         79.17133464081945 degrees, where y = 3 pi / 4)
# Points: random points uniform over each map's domain (2000 a table) and the hard ones: the
# poles, the equator, the side meridians +-180 and just inside them, the edges of the domain.
# Run: /usr/bin/python3 make_composite_tables.py (needs proj-bin)
import math
import os
import random
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "cylindric", "data"))
from make_cylindric_tables import proj_table, text  # noqa: E402

RANDOM_ROWS = 2000
MERCATOR_CUT = math.degrees(2 * (math.atan(math.exp(3 * math.pi / 4)) - math.pi / 4))


def points(rng, low, high):
    """Hard points and random points uniform on the sphere between latitudes low and high."""
    lats = [l for l in (90, -90, 89.999999, -89.999999, 0, 1e-9, -1e-9, 30, -45, 60, 75.5, MERCATOR_CUT,
                        -MERCATOR_CUT, low, high) if low <= l <= high]
    lons = [0, 180, -180, 179.999999, -179.999999, 90, -90, 45, -135]
    pts = [(text(a), text(b)) for a in lats for b in lons]
    s0, s1 = math.sin(math.radians(low)), math.sin(math.radians(high))
    for _ in range(RANDOM_ROWS):
        pts.append((text(math.degrees(math.asin(rng.uniform(s0, s1)))), text(rng.uniform(-180.0, 180.0))))
    return pts


def main():
    rng = random.Random(20261215)
    tables = [("moll.csv", "+proj=moll +R=1", -90, 90), ("ortho_n.csv", "+proj=ortho +lat_0=90 +R=1", 0, 90),
              ("laea_n.csv", "+proj=laea +lat_0=90 +R=1", -89.999, 90), ("laea_e.csv", "+proj=laea +lat_0=0 +R=1", -90, 90),
              ("poly.csv", "+proj=poly +R=1", -90, 90), ("mill.csv", "+proj=mill +R=1", -90, 90),
              ("merc.csv", "+proj=merc +R=1", -MERCATOR_CUT, MERCATOR_CUT)]
    for name, definition, low, high in tables:
        rows = proj_table(definition, points(rng, low, high))
        with open(os.path.join(here, name), "w") as f:
            f.write("# latitude, longitude (degrees), x, y; PROJ %s\n" % definition)
            for r in rows:
                f.write(",".join(r) + "\n")


if __name__ == "__main__":
    main()
