#!/usr/bin/env python3
"""The transverse Mercator's scale factor at 1000 pixel centres of the test map, from PROJ.

The map is 100 x 240 pixels at 100 pixels per unit of the semimajor axis, centred on the
projection's origin: pixel (c, r) has its centre at plane point (x, y) = ((c + 0.5 - 50) / 100,
(120 - r - 0.5) / 100). The catalogue's transverse aspect lays the central meridian along the
plane's x axis, southward, and the equator along y, eastward: PROJ's easting is y and its
northing -x. PROJ's inverse (proj -I) gives the pixel's point and its verbose mode
(proj -V) the parallel scale k there (h = k: the projection is conformal).

Writes tmerc_wgs84.csv (WGS 84, scale factor 1) and tmerc_sphere.csv (unit sphere), one pixel
a line: column, row, latitude and longitude (degrees), k. Run from this folder.
"""
import random
import re
import subprocess

WIDTH, HEIGHT, SCALE = 100, 240, 100.0


def pixels():
    rng = random.Random(37)
    chosen = [(0, 0), (WIDTH - 1, 0), (0, HEIGHT - 1), (WIDTH - 1, HEIGHT - 1),
              (WIDTH // 2, HEIGHT // 2), (WIDTH // 2 - 1, HEIGHT // 2 - 1)]
    # Every row's edge pixels, where the scale is largest and the windows are one-sided.
    for r in range(0, HEIGHT, 4):
        chosen += [(0, r), (WIDTH - 1, r)]
    seen = set(chosen)
    while len(chosen) < 1000:
        p = (rng.randrange(WIDTH), rng.randrange(HEIGHT))
        if p not in seen:
            seen.add(p)
            chosen.append(p)
    return chosen


def run(args, text):
    return subprocess.run(args, input=text, capture_output=True, text=True, check=True).stdout


def table(definition, a, path):
    cells = pixels()
    plane = [((HEIGHT / 2 - r - 0.5) / SCALE * a, -(c + 0.5 - WIDTH / 2) / SCALE * a) for c, r in cells]
    lonlat = run(["proj", "-I", "-f", "%.15f"] + definition,
                 "".join(f"{x:.10f} {y:.10f}\n" for x, y in plane)).split("\n")
    points = [tuple(float(v) for v in line.split()) for line in lonlat if line.strip()]
    verbose = run(["proj", "-V"] + definition, "".join(f"{lon:.15f} {lat:.15f}\n" for lon, lat in points))
    ks = [float(m) for m in re.findall(r"Parallel scale \(k\) :\s*([0-9.eE+-]+)", verbose)]
    assert len(points) == len(ks) == len(cells)
    with open(path, "w") as out:
        out.write("column,row,latitude,longitude,k\n")
        for (c, r), (lon, lat), k in zip(cells, points, ks):
            out.write(f"{c},{r},{lat:.15f},{lon:.15f},{k:.10f}\n")


table(["+proj=tmerc", "+ellps=WGS84", "+k_0=1"], 6378137.0, "tmerc_wgs84.csv")
table(["+proj=tmerc", "+R=1", "+k_0=1"], 1.0, "tmerc_sphere.csv")
