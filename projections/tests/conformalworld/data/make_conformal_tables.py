#!/usr/bin/python3
# Writes the reference tables of the conformal world maps' tests from PROJ (proj-bin) on the unit
# sphere. Every row: latitude, longitude (degrees, the very decimals given to the tool), then
# PROJ's x and y as the tool prints them. The tests turn the tool's picture into ours by the
# conventions below, which are the whole of the relation between the two:
#   adams_hemi.csv  +proj=adams_hemi +R=1                ours = PROJ             (|lon| <= 90 only)
#   adams_ws1.csv   +proj=adams_ws1 +R=1                 ours = 2 PROJ
#   adams_ws2.csv   +proj=adams_ws2 +R=1                 ours = 2 PROJ
#   august.csv      +proj=august +R=1                    ours = PROJ
#   guyou.csv       +proj=guyou +R=1, the longitude given as lon - 90 for lon >= 0 and lon + 90
#                   for lon < 0: ours = PROJ + (K, 0) east of Greenwich, PROJ - (K, 0) west of it
#                   (the tool centres one square on Greenwich, ours the two hemispheres on 90 E
#                   and 90 W); the third column holds the longitude given to the tool
#   peirce_q.csv    +proj=peirce_q +R=1 +lat_0=90 +shape=square, the longitude given as lon - 45
#                   (wrapped into [-180, 180]): ours = PROJ (the tool puts the equator's vertices
#                   at 45, 135, -135 and -45); the third column holds the longitude given. South
#                   of the equator the meridians 0, 90, 180 and -90 are the cuts between the
#                   corners, where either side's image is right: the tests skip those rows
#   lagrng.csv      +proj=lagrng +R=1 +W=(2 lon_c / 180) +lat_1=phi1: ours = W PROJ; the third
#                   and fourth columns hold phi1 and lon_c (degrees)
#   gs50.csv        +proj=gs50 +R=1: the tool's sphere has the radius 6370997 m whatever +R says,
#                   ours = PROJ / 6370997
#   gs50_clrk66.csv +proj=gs50 +ellps=clrk66: metres on Clarke 1866, ours = PROJ / 6378206.4,
#                   compared within 1 mm
# Points: uniform random over each map's domain (3000 a table, seeded), and the hard ones: the
# poles at many longitudes, the equator's ends and the meridians +-180, +-90 and 0, the corners of
# the square maps' quadrants, points within 1e-9 degrees of those lines, and for GS50 the
# quadrangle's corners and edges.
import math
import random
import subprocess
import sys
from pathlib import Path

OUT = Path(__file__).resolve().parent
random.seed(45)


def proj(definition, points):
    text = "".join(f"{lon!r} {lat!r}\n" for lat, lon in points)
    out = subprocess.run(["proj", "-f", "%.17g"] + definition.split(), input=text, capture_output=True, text=True, check=True).stdout
    rows = []
    for line in out.splitlines():
        x, y = line.split()[:2]
        rows.append((x, y))
    return rows


def random_sphere(n, lon_limit=180.0):
    points = []
    while len(points) < n:
        lat = math.degrees(math.asin(random.uniform(-1, 1)))
        lon = random.uniform(-lon_limit, lon_limit)
        points.append((round(lat, 12), round(lon, 12)))
    return points


def hard(lon_limit=180.0):
    points = []
    tiny = 1e-9
    lats = [-90, -90 + tiny, -89.999, -45, -tiny, 0, tiny, 45, 89.999, 90 - tiny, 90]
    lons = [-180, -180 + tiny, -135, -90 - tiny, -90, -90 + tiny, -45, -tiny, 0, tiny, 45, 90 - tiny, 90, 90 + tiny, 135,
            180 - tiny, 180]
    for lat in lats:
        for lon in lons:
            if abs(lon) <= lon_limit:
                points.append((lat, lon))
    return points


def write(name, rows, header):
    with open(OUT / name, "w") as f:
        f.write(f"# {header}\n")
        for row in rows:
            f.write(",".join(str(v) for v in row) + "\n")
    print(f"{name}: {len(rows)} rows", file=sys.stderr)


def simple(name, definition, lon_limit=180.0):
    points = hard(lon_limit) + random_sphere(3000, lon_limit)
    rows = [(lat, lon, x, y) for (lat, lon), (x, y) in zip(points, proj(definition, points)) if x != "*"]
    write(name, rows, f"latitude,longitude,x,y from proj {definition}")


simple("adams_hemi.csv", "+proj=adams_hemi +R=1", 90.0)
simple("adams_ws1.csv", "+proj=adams_ws1 +R=1")
simple("adams_ws2.csv", "+proj=adams_ws2 +R=1")
simple("august.csv", "+proj=august +R=1")
points = hard() + random_sphere(3000)
given = [(lat, lon - 45 if lon - 45 >= -180 else lon + 315) for lat, lon in points]
rows = [(lat, lon, g[1], x, y)
        for (lat, lon), g, (x, y) in zip(points, given, proj("+proj=peirce_q +R=1 +lat_0=90 +shape=square", given)) if x != "*"]
write("peirce_q.csv", rows, "latitude,longitude,longitude given,x,y from proj +proj=peirce_q +R=1 +lat_0=90 +shape=square")

# Guyou: the tool's longitude is ours moved by 90 degrees towards Greenwich.
points = hard() + random_sphere(3000)
given = [(lat, lon - 90 if lon >= 0 else lon + 90) for lat, lon in points]
rows = [(lat, lon, g[1], x, y) for (lat, lon), g, (x, y) in zip(points, given, proj("+proj=guyou +R=1", given)) if x != "*"]
write("guyou.csv", rows, "latitude,longitude,longitude given,x,y from proj +proj=guyou +R=1")

# Lagrange over several straight parallels and circular pairs.
rows = []
for phi1, lonc in [(0, 180), (30, 120), (-20, 150), (60, 90), (10, 170)]:
    w = 2 * lonc / 180
    points = hard() + random_sphere(700)
    for (lat, lon), (x, y) in zip(points, proj(f"+proj=lagrng +R=1 +W={w!r} +lat_1={phi1}", points)):
        if x != "*":
            rows.append((lat, lon, phi1, lonc, x, y))
write("lagrng.csv", rows, "latitude,longitude,phi1,lon_c,x,y from proj +proj=lagrng +R=1 +W=(2 lon_c/180) +lat_1=phi1")


# GS50 over its quadrangle 17..76 N, 179 E eastward to 64 W.
def gs50_points(n):
    points = []
    edges_lat = [17, 17 + 1e-9, 40, 76 - 1e-9, 76]
    edges_lon = [179, 179 + 1e-9, 180, -180, -150, -120, -64 - 1e-9, -64]
    points += [(lat, lon) for lat in edges_lat for lon in edges_lon]
    while len(points) < n:
        lat = random.uniform(17, 76)
        lon = random.uniform(179, 296)
        points.append((round(lat, 12), round(lon - 360 if lon > 180 else lon, 12)))
    return points


for name, definition in [("gs50.csv", "+proj=gs50 +R=1"), ("gs50_clrk66.csv", "+proj=gs50 +ellps=clrk66")]:
    points = gs50_points(3000)
    rows = [(lat, lon, x, y) for (lat, lon), (x, y) in zip(points, proj(definition, points)) if x != "*"]
    write(name, rows, f"latitude,longitude,x,y from proj {definition}")
