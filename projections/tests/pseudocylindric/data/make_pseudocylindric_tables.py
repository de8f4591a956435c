#!/usr/bin/python3
# Writes the reference tables of the pseudocylindric family's tests from PROJ (proj-bin) on the
# unit sphere (+R=1). Every row of <name>.csv: latitude, longitude (degrees, the very decimals
# given to the tool), then the tool's x and y for
#   +proj=<name> +R=1 <extra>
# eck1-eck6, eqearth, nell_h, collg, boggs, crast, nell, goode, loxim (+lat_1=30), hatano,
# fouc_s (+n=0.25, +n=0.5, +n=0.8 in fouc_s_<n>.csv), fouc, healpix, mbt_s, mbt_fps, mbtfps,
# mbtfpp, mbtfpq, kav5, kav7.
# Points: random points uniform over the sphere, and the hard ones: the poles, 1e-6 degrees from
# them, the side meridians +-180 and +-179.999999, the equator, the latitudes where the
# projections switch formulas (Goode's junction, HEALPix's zone boundary, Nell-Hammer's series,
# the loximuthal's latitude of origin and its series), each a little on both sides.
# Run: /usr/bin/python3 make_pseudocylindric_tables.py (needs proj-bin)
import math
import os
import random
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "cylindric", "data"))
from make_cylindric_tables import run, text  # noqa: E402

RANDOM_ROWS = 1000
TABLES = [("eck1", ""), ("eck2", ""), ("eck3", ""), ("eck4", ""), ("eck5", ""), ("eck6", ""), ("eqearth", ""),
          ("nell_h", ""), ("collg", ""), ("boggs", ""), ("crast", ""), ("nell", ""), ("goode", ""),
          ("loxim", "+lat_1=30"), ("hatano", ""), ("fouc_s", "+n=0.25"), ("fouc_s", "+n=0.5"), ("fouc_s", "+n=0.8"),
          ("fouc", ""), ("healpix", ""), ("mbt_s", ""), ("mbt_fps", ""), ("mbtfps", ""), ("mbtfpp", ""), ("mbtfpq", ""),
          ("kav5", ""), ("kav7", "")]
SWITCHES = [40.736663, 41.8103149, 0.001 * 180 / math.pi, 30.0, 90 - 0.001 * 180 / math.pi]


def points(rng):
    rows = []
    for _ in range(RANDOM_ROWS):
        rows.append((text(math.degrees(math.asin(rng.uniform(-1, 1)))), text(rng.uniform(-180, 180))))
    lats = [90, -90, 89.999999, -89.999999, 0, 1e-9, -1e-9, 60, -45, 75.5]
    for s in SWITCHES:
        for d in (-1e-4, -1e-7, 0, 1e-7, 1e-4):
            lats += [s + d, -(s + d)]
    lons = [0, 180, -180, 179.999999, -179.999999, 90, -90, 45, -135, 0.5]
    rows += [(text(a), text(b)) for a in lats for b in lons if abs(a) <= 90]
    return rows


def write_table(file, definition, pts):
    """Writes one table: the tool's answers for the points, the rows it cannot answer left out."""
    answers = run(["proj", "-f", "%.17g"] + definition, ["%s %s" % (lon, lat) for lat, lon in pts])
    kept = 0
    with open(os.path.join(here, file), "w") as out:
        out.write("# latitude, longitude, x, y; PROJ %s (see the script)\n" % " ".join(definition))
        for (lat, lon), answer in zip(pts, answers):
            cells = answer.split()
            if len(cells) != 2 or "*" in answer or not all(math.isfinite(float(c)) for c in cells):
                continue
            out.write("%s,%s,%s,%s\n" % (lat, lon, cells[0], cells[1]))
            kept += 1
    print(file, kept)


def main():
    rng = random.Random(74)
    pts = points(rng)
    for name, extra in TABLES:
        file = name + ("_" + extra.split("=")[1] if name == "fouc_s" else "") + ".csv"
        write_table(file, ["+proj=" + name, "+R=1"] + extra.split(), pts)


if __name__ == "__main__":
    main()
