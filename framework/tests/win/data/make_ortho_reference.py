#!/usr/bin/env python3
"""Writes ortho-reference.csv: for random projection centres (latitude, longitude, rotation in
degrees) and random points, where PROJ's orthographic projection about that centre puts each point
on the unit sphere (x, y), or "nan" when the point lies on the far side. A point is at angular
distance d from the centre exactly when it is visible and hypot(x, y) = sin d, which the test
compares with the projection centre model's region of a small circle moving with the centre.
Needs proj-bin. Run from this folder: python3 make_ortho_reference.py"""
import random
import subprocess

random.seed(81)
rows = []
for _ in range(60):
    lat0 = random.uniform(-89.0, 89.0)
    lon0 = random.uniform(-180.0, 180.0)
    rot = random.uniform(-180.0, 180.0)
    points = []
    for _ in range(40):
        # Half of the points near the centre, so that both answers are well represented.
        if random.random() < 0.5:
            points.append((random.uniform(-90.0, 90.0), random.uniform(-180.0, 180.0)))
        else:
            points.append((max(-90.0, min(90.0, lat0 + random.uniform(-30, 30))),
                           ((lon0 + random.uniform(-40, 40) + 180.0) % 360.0) - 180.0))
    text = "".join(f"{lon:.12f} {lat:.12f}\n" for lat, lon in points)
    out = subprocess.run(["proj", f"+proj=ortho", f"+lat_0={lat0:.12f}", f"+lon_0={lon0:.12f}", "+R=1",
                          "-f", "%.15f"], input=text, capture_output=True, text=True, check=True).stdout
    for (lat, lon), line in zip(points, out.splitlines()):
        x, y = line.split()
        x = "nan" if x.startswith("*") else x
        y = "nan" if y.startswith("*") else y
        rows.append(f"{lat0:.12f},{lon0:.12f},{rot:.12f},{lat:.12f},{lon:.12f},{x},{y}")

with open("ortho-reference.csv", "w") as f:
    f.write("center_lat,center_lon,rotation,lat,lon,x,y\n")
    f.write("\n".join(rows) + "\n")
