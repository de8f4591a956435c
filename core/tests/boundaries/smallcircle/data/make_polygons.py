#!/usr/bin/env python3
"""Random simple spherical polygons with great-circle edges, and points inside or outside them.

Writes polygons.csv beside this script. Rows "vertex,id,lat,lon" give each polygon's vertices in
order (radians); "centre,id,lat,lon" a point inside it (the polygon is star-shaped about it); rows
"point,id,lat,lon,inside" the test points, inside 1 or 0.

The inside test here is independent of the arc geometry under test: every polygon lies in the open
hemisphere about its centre, so the gnomonic projection about the centre maps its edges to straight
lines and the winding number of the projected polygon about a projected point decides; points of
the other hemisphere are outside. Points closer than 1e-9 rad to an edge are left out.
Run: python3 make_polygons.py (numpy).
"""
import math
import os

import numpy as np

rng = np.random.default_rng(20240613)


def unit(lat, lon):
    return np.array([math.cos(lat) * math.cos(lon), math.cos(lat) * math.sin(lon), math.sin(lat)])


def to_latlon(v):
    v = v / np.linalg.norm(v)
    return math.atan2(v[2], math.hypot(v[0], v[1])), math.atan2(v[1], v[0])


def destination(c, d, az):
    lat, lon = c
    lat2 = math.asin(math.sin(lat) * math.cos(d) + math.cos(lat) * math.sin(d) * math.cos(az))
    lon2 = lon + math.atan2(math.sin(az) * math.sin(d) * math.cos(lat), math.cos(d) - math.sin(lat) * math.sin(lat2))
    return lat2, math.atan2(math.sin(lon2), math.cos(lon2))


def edge_distance(p, a, b):
    """Angular distance from unit vector p to the great-circle segment a-b (shorter arc)."""
    n = np.cross(a, b)
    n /= np.linalg.norm(n)
    q = p - np.dot(p, n) * n
    if np.linalg.norm(q) > 0:
        q /= np.linalg.norm(q)
        # q lies on the segment when it is between a and b along the arc
        if np.dot(np.cross(a, q), n) >= 0 and np.dot(np.cross(q, b), n) >= 0:
            return abs(math.asin(max(-1.0, min(1.0, float(np.dot(p, n))))))
    return min(math.acos(max(-1.0, min(1.0, float(np.dot(p, a))))), math.acos(max(-1.0, min(1.0, float(np.dot(p, b))))))


def winding(c, verts, p):
    """Winding number of the gnomonic image of the polygon about the image of p."""
    cv = c
    east = np.cross([0.0, 0.0, 1.0], cv)
    if np.linalg.norm(east) < 1e-12:
        east = np.array([0.0, 1.0, 0.0])
    east /= np.linalg.norm(east)
    north = np.cross(cv, east)

    def project(v):
        t = np.dot(v, cv)
        return np.array([np.dot(v, east) / t, np.dot(v, north) / t])

    q = project(p)
    pts = [project(v) for v in verts]
    w = 0
    for i in range(len(pts)):
        a, b = pts[i], pts[(i + 1) % len(pts)]
        cross = (b[0] - a[0]) * (q[1] - a[1]) - (q[0] - a[0]) * (b[1] - a[1])
        if a[1] <= q[1] < b[1] and cross > 0:
            w += 1
        elif b[1] <= q[1] < a[1] and cross < 0:
            w -= 1
    return w


rows = []
for pid in range(40):
    n = int(rng.integers(3, 41))
    c = (math.asin(rng.uniform(-1, 1)), rng.uniform(-math.pi, math.pi))
    # star-shaped about c: increasing azimuths with gaps below half a turn, radii below 85 degrees
    while True:
        gaps = rng.uniform(0.2, 1.0, n)
        gaps *= 2 * math.pi / gaps.sum()
        if gaps.max() < math.pi * 0.95:
            break
    az = rng.uniform(-math.pi, math.pi) + np.cumsum(gaps) * (1 if rng.random() < 0.5 else -1)
    radii = rng.uniform(0.05, math.radians(85), n)
    verts = [destination(c, float(r), float(a)) for r, a in zip(radii, az)]
    vv = [unit(*v) for v in verts]
    cv = unit(*c)
    for v in verts:
        rows.append(["vertex", pid, v[0], v[1]])
    rows.append(["centre", pid, c[0], c[1]])
    kept = 0
    while kept < 60:
        if rng.random() < 0.5:
            p = to_latlon(rng.normal(size=3))
        else:
            p = destination(c, float(rng.uniform(0, math.radians(95))), float(rng.uniform(-math.pi, math.pi)))
        pv = unit(*p)
        if min(edge_distance(pv, vv[i], vv[(i + 1) % n]) for i in range(n)) <= 1e-9:
            continue
        inside = np.dot(pv, cv) > 0 and winding(cv, vv, pv) != 0
        rows.append(["point", pid, p[0], p[1], int(inside)])
        kept += 1

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "polygons.csv")
with open(path, "w") as out:
    for r in rows:
        out.write(",".join([r[0], str(r[1])] + [repr(float(x)) for x in r[2:4]] + [str(x) for x in r[4:]]) + "\n")
