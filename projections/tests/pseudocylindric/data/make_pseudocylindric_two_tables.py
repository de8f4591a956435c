#!/usr/bin/python3
# Writes the reference tables of the family's second half from PROJ (proj-bin) on the unit sphere
# (+R=1). Every row of <file>.csv: latitude, longitude (degrees, the very decimals given to the
# tool), then the tool's x and y for +proj=<name> +R=1 <extra>:
#   moll, sinu, robin, putp1, putp2, putp3, putp3p, putp4p, putp5, putp5p, putp6, putp6p, qua_aut,
#   times, tobmerc, wag1, wag2, wag3 (+lat_ts=30, +lat_ts=0), wag4, wag5, wag6, wink1 (+lat_ts) and
#   wink2 (+lat_1), both at acos(2/pi), urmfps (+n=0.5, +n=0.8, +n=1).
# Points: random points uniform over the sphere, and the hard ones: the poles, 1e-6 degrees from
# them, the side meridians +-180 and +-179.999999, the equator, every 5 degrees of latitude (the
# Robinson table's rows) and 2.5 degrees between them, McBryde S3's junction at 55.85 degrees and
# Tobler-Mercator's square at 85.0511287798066 degrees, each a little on both sides.
# Rows the tool cannot answer (Tobler-Mercator's poles) are left out.
# Run: /usr/bin/python3 make_pseudocylindric_two_tables.py (needs proj-bin)
import math
import os
import random
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "..", "cylindric", "data"))
from make_cylindric_tables import text  # noqa: E402
from make_pseudocylindric_tables import write_table  # noqa: E402

RANDOM_ROWS = 1500
WINKEL = text(math.degrees(math.acos(2 / math.pi)))
TABLES = [("moll", ""), ("sinu", ""), ("robin", ""), ("putp1", ""), ("putp2", ""), ("putp3", ""), ("putp3p", ""),
          ("putp4p", ""), ("putp5", ""), ("putp5p", ""), ("putp6", ""), ("putp6p", ""), ("qua_aut", ""), ("times", ""),
          ("tobmerc", ""), ("wag1", ""), ("wag2", ""), ("wag3", "+lat_ts=30"), ("wag3", "+lat_ts=0"), ("wag4", ""),
          ("wag5", ""), ("wag6", ""), ("wink1", "+lat_ts=" + WINKEL), ("wink2", "+lat_1=" + WINKEL), ("urmfps", "+n=0.5"), ("urmfps", "+n=0.8"),
          ("urmfps", "+n=1")]
SWITCHES = [55.85, 85.0511287798066, 89.9]


def file_name(name, extra):
    if name in ("wag3", "urmfps"):
        return "%s_%s.csv" % (name, extra.split("=")[1])
    return name + ".csv"


def points(rng):
    rows = []
    for _ in range(RANDOM_ROWS):
        rows.append((text(math.degrees(math.asin(rng.uniform(-1, 1)))), text(rng.uniform(-180, 180))))
    lats = [90, -90, 89.999999, -89.999999, 0, 1e-9, -1e-9, 60, -45, 75.5]
    lats += [5 * i for i in range(-18, 19)] + [5 * i + 2.5 for i in range(-18, 18)]
    for s in SWITCHES:
        for d in (-1e-4, -1e-7, 1e-7, 1e-4):
            lats += [s + d, -(s + d)]
        lats += [s, -s]
    lons = [0, 180, -180, 179.999999, -179.999999, 90, -90, 45, -135, 0.5]
    rows += [(text(a), text(b)) for a in lats for b in lons if abs(a) <= 90]
    return rows


def main():
    rng = random.Random(75)
    pts = points(rng)
    for name, extra in TABLES:
        write_table(file_name(name, extra), ["+proj=" + name, "+R=1"] + extra.split(), pts)

if __name__ == "__main__":
    main()
