#!/usr/bin/python3
# Writes the PROJ reference tables of the lenticular family's tests (proj-bin). Every row:
# latitude, longitude (degrees, the very decimals given to the tool), then PROJ's x and y on the
# unit sphere (+R=1):
#   aitoff.csv     +proj=aitoff
#   wintri.csv     +proj=wintri               (Winkel's standard parallel, cos phi1 = 2/pi)
#   wintri40.csv   +proj=wintri +lat_1=40     (Bartholomew's)
#   hammer.csv     +proj=hammer               (W = 1/2)
#   hammer4.csv    +proj=hammer +W=0.25       (Eckert-Greifendorff)
#   laea.csv       +proj=laea                 (the Hammer with W = 1 is this map)
#   wag7.csv       +proj=wag7
#   bries.csv      +proj=ob_tran +o_proj=hammer +o_lat_p=45 +o_lon_p=0 +lon_0=10: the Hammer about
#                  the centre 45 N, 10 E, north up; the Briesemeister is it with x times sqrt(7/8)
#                  and y times sqrt(8/7).
# Points: random points uniform over the sphere, and the hard ones: the poles, 1e-9 degrees from
# them, the meridians +-180 (the lens edges) and +-179.999999, the equator, the centre and points
# next to it, the antipode of the centre and points next to it. For bries.csv the hard points are
# taken about its centre (its antipode 45 S, 170 W). Rows the tool refuses (laea's antipode) are
# left out.
# Run: /usr/bin/python3 make_lenticular_tables.py [RANDOM_ROWS] (needs proj-bin)
import math
import os
import random
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
RANDOM_ROWS = int(sys.argv[1]) if len(sys.argv) > 1 else 1500

MAPS = {
    "aitoff": "+proj=aitoff",
    "wintri": "+proj=wintri",
    "wintri40": "+proj=wintri +lat_1=40",
    "hammer": "+proj=hammer",
    "hammer4": "+proj=hammer +W=0.25",
    "laea": "+proj=laea",
    "wag7": "+proj=wag7",
    "bries": "+proj=ob_tran +o_proj=hammer +o_lat_p=45 +o_lon_p=0 +lon_0=10",
}


def text(x):
    """A decimal the tool reads as it is: fixed notation, never an exponent ('e' reads as east)."""
    s = repr(float(x))
    if "e" in s or "E" in s:
        s = ("%.25f" % x).rstrip("0").rstrip(".")
    return s


def hard_points(lat0=0.0, lon0=0.0):
    pts = []
    for lat in (90.0, -90.0, 90 - 1e-9, -90 + 1e-9, 0.0, 1e-9, -1e-9, 45.0, -60.0, 89.999999, -89.999999, 30.0):
        for lon in (0.0, 180.0, -180.0, 179.999999, -179.999999, 90.0, -45.5, 1e-9, -1e-9, 120.0):
            pts.append((lat, lon))
    # About the centre and its antipode.
    alat, alon = -lat0, lon0 + 180 if lon0 <= 0 else lon0 - 180
    for d in (0.0, 1e-9, 1e-6, 1e-3, 0.5):
        for s in ((1, 0), (0, 1), (-1, 0), (0, -1), (1, 1)):
            pts.append((max(-90.0, min(90.0, lat0 + s[0] * d)), lon0 + s[1] * d))
            pts.append((max(-90.0, min(90.0, alat + s[0] * d)), max(-180.0, min(180.0, alon + s[1] * d))))
    return pts


def random_points(rng, count):
    return [(math.degrees(math.asin(rng.uniform(-1, 1))), rng.uniform(-180.0, 180.0)) for _ in range(count)]


def run(definition, points):
    lines = ["%s %s" % (text(lon), text(lat)) for lat, lon in points]
    out = subprocess.run(["proj", "-f", "%.17g"] + definition.split() + ["+R=1"], input="\n".join(lines) + "\n",
                         capture_output=True, text=True, check=True)
    rows = out.stdout.strip("\n").split("\n")
    if len(rows) != len(lines):
        raise RuntimeError("%s answered %d rows for %d" % (definition, len(rows), len(lines)))
    return rows


def main():
    for name, definition in MAPS.items():
        rng = random.Random("lenticular-" + name)
        points = (hard_points(45.0, 10.0) if name == "bries" else hard_points()) + random_points(rng, RANDOM_ROWS)
        kept = 0
        with open(os.path.join(here, name + ".csv"), "w") as f:
            f.write("# latitude, longitude, x, y; PROJ %s +R=1 (see make_lenticular_tables.py)\n" % definition)
            for (lat, lon), row in zip(points, run(definition, points)):
                cells = row.split()
                if len(cells) != 2 or "*" in row or any(c in ("inf", "-inf", "nan") for c in cells):
                    continue
                f.write("%s,%s,%s,%s\n" % (text(lat), text(lon), cells[0], cells[1]))
                kept += 1
        print("%s: %d rows of %d" % (name, kept, len(points)))


if __name__ == "__main__":
    main()
