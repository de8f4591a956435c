#!/usr/bin/env python3
"""PROJ's scale factors at every pixel of two whole maps, edge rows included.

Each map is W x H pixels at S pixels per unit of the semimajor axis, centred on the plane point
(X, Y): pixel (c, r) has its centre at plane point (x, y) = (X + (c + 0.5 - W/2) / S,
Y + (H/2 - r - 0.5) / S) (the distortion tests' MakeMap). PROJ's inverse (proj -I) gives the pixel's
point and proj -S its factors there: meridian scale h, parallel scale k, areal scale s and the
angular deformation omega (degrees). Pixels off the map (no inverse, or a NaN one) are left out.

  edge_laea.csv  Lambert azimuthal equal-area on the unit sphere, centred on the North Pole:
                 the whole map, 48 x 48 at 11 pixels a unit, and a strip 8 x 80 at 128 pixels a
                 unit centred at (0, -1.75), across the rim (the South Pole, radius 2).
  edge_cea.csv   the cylindric equal-area on WGS 84 with standard parallel 30, a strip 6 x 312
                 at 134 pixels a unit (the scale of a 1000-pixel world map) down the central
                 meridian: its top and bottom rows reach past the poles' lines, and its last
                 rows before them are where one-sided samples meet steep inverse derivatives.

Each a line: column, row, latitude, longitude (degrees), h, k, s, omega. Run from this folder.
"""
import subprocess

MAPS = [
    ("edge_laea.csv", ["+proj=laea", "+lat_0=90", "+R=1"], 1.0, 48, 48, 11.0, 0.0, 0.0),
    ("edge_laea_rim.csv", ["+proj=laea", "+lat_0=90", "+R=1"], 1.0, 8, 80, 128.0, 0.0, -1.75),
    ("edge_cea.csv", ["+proj=cea", "+lat_ts=30", "+ellps=WGS84"], 6378137.0, 6, 312, 134.0, 0.0, 0.0),
]


def run(args, text):
    return subprocess.run(args, input=text, capture_output=True, text=True, check=True).stdout


for path, definition, a, width, height, scale, cx, cy in MAPS:
    cells = [(c, r) for r in range(height) for c in range(width)]
    plane = [((cx + (c + 0.5 - width / 2) / scale) * a, (cy + (height / 2 - r - 0.5) / scale) * a) for c, r in cells]
    inverse = run(["proj", "-I", "-f", "%.15f"] + definition, "".join(f"{x:.12f} {y:.12f}\n" for x, y in plane))
    points = [line.split() for line in inverse.splitlines()]
    assert len(points) == len(cells)
    kept = [(cell, p) for cell, p in zip(cells, points) if all(v.replace(".", "").lstrip("-").isdigit() for v in p[:2])]
    factors = run(["proj", "-S", "-f", "%.12f"] + definition, "".join(f"{p[0]} {p[1]}\n" for _, p in kept))
    rows = []
    for (cell, p), line in zip(kept, factors.splitlines()):
        inside = line[line.index("<") + 1:line.index(">")].split()
        h, k, s, omega = (float(v) for v in inside[:4])
        rows.append(f"{cell[0]},{cell[1]},{float(p[1]):.12f},{float(p[0]):.12f},{h:.10g},{k:.10g},{s:.10g},{omega:.10g}\n")
    with open(path, "w") as out:
        out.write("column,row,latitude,longitude,h,k,s,omega\n")
        out.writelines(rows)
