#!/usr/bin/env python3
"""Writes goode_igh.txt: PROJ's interrupted Goode homolosine (`proj +proj=igh +R=1`) at points
within 40 degrees of the equator, where it is the interrupted sinusoidal, for the test of the
Goode continental scheme over the sinusoidal to compare with.

Points keep at least 1e-6 degree from every lobe edge of their hemisphere and from the equator:
on an edge the two lobes place the point differently, and either answer is right.

Run from anywhere: python3 make_goode_table.py  (needs proj on the PATH; Debian: proj-bin).
Each row: latitude longitude x y (degrees in, unit-sphere plane units out), as proj prints them.
"""
import os
import random
import subprocess

NORTH_EDGES = [-180.0, -40.0, 180.0]
SOUTH_EDGES = [-180.0, -100.0, -20.0, 80.0, 180.0]
MARGIN = 1e-6  # degrees


def away_from_edges(lat, lon):
    if abs(lat) < MARGIN:
        return False
    edges = NORTH_EDGES if lat >= 0 else SOUTH_EDGES
    return all(abs(lon - e) >= MARGIN for e in edges)


def points():
    rng = random.Random(20)
    pts = []
    # A grid over the band, including points close to (but not on) every edge.
    for lat in [-40, -39.999999, -33.25, -21.5, -10, -0.5, -1e-5, 1e-5, 0.5, 10, 21.5, 33.25, 39.999999, 40]:
        edges = NORTH_EDGES if lat >= 0 else SOUTH_EDGES
        lons = [-179.75, -150, -120, -100.5, -99.5, -60, -40.5, -39.5, -20.5, -19.5, 0, 20, 30, 60, 79.5, 80.5, 140, 179.75]
        for e in edges:
            lons += [e - 1e-5, e + 1e-5]
        for lon in lons:
            if -180 <= lon <= 180 and away_from_edges(lat, lon):
                pts.append((float(lat), float(lon)))
    while len(pts) < 1600:
        lat = rng.uniform(-40, 40)
        lon = rng.uniform(-180, 180)
        if away_from_edges(lat, lon):
            pts.append((lat, lon))
    return pts


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    pts = points()
    text = "".join(f"{lon!r} {lat!r}\n" for lat, lon in pts)
    out = subprocess.run(["proj", "+proj=igh", "+R=1", "-f", "%.17g"], input=text, capture_output=True, text=True,
                         check=True).stdout.split("\n")
    rows = [line.split() for line in out if line.strip()]
    assert len(rows) == len(pts), (len(rows), len(pts))
    with open(os.path.join(here, "goode_igh.txt"), "w") as f:
        f.write("# proj +proj=igh +R=1: latitude longitude (degrees) x y\n")
        for (lat, lon), (x, y) in zip(pts, rows):
            f.write(f"{lat!r} {lon!r} {x} {y}\n")


if __name__ == "__main__":
    main()
