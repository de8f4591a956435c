#!/usr/bin/python3
# Writes chamb.csv, the reference table of the trimetric transform, from PROJ's +proj=chamb on the
# unit sphere. Every row: latitude, longitude (degrees), the anchor set's number, then x and y as
# PROJ gives them. Each set's first three rows are its anchors. PROJ puts its triangle in a frame
# of its own; the test carries its images over to ours by the rigid motion that takes PROJ's
# images of the anchors to ours (the convention transform).
# Points: random ones over the sphere, and points next to the anchors, on the great circles
# through them and next to their midpoints, kept where every pair of the point's circles cross
# clearly (by 1e-6 rad; where they touch or miss, PROJ clamps and the transform gives NaN).
# Run: /usr/bin/python3 make_chamberlin_table.py (needs proj-bin)
import math
import os
import random
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "cylindric", "data"))
from make_cylindric_tables import run, text  # noqa: E402

# The anchor sets (degrees): the catalogue's defaults (24 25' N 19 03' W, 24 08' 48" N 59 03' E,
# 35 S 20 E), a small triangle over North America, and a wide one. (With the wide one's first two
# anchors swapped, so that the second lies west of the first, PROJ's images miss their true
# distances to the anchors by 0.70 rad on average against 0.13 to 0.16 for the others: the tool
# turns its triangle over there, and the table leaves that order out.)
SETS = [
    [(24 + 25 / 60, -(19 + 3 / 60)), (24 + 8 / 60 + 48 / 3600, 59 + 3 / 60), (-35.0, 20.0)],
    [(55.0, -150.0), (55.0, -35.0), (10.0, -92.0)],
    [(-10.0, 20.0), (40.0, 100.0), (-60.0, 150.0)],
]


def unit(lat, lon):
    la, lo = math.radians(lat), math.radians(lon)
    return (math.cos(la) * math.cos(lo), math.cos(la) * math.sin(lo), math.sin(la))


def distance(a, b):
    u, v = unit(*a), unit(*b)
    chord = math.sqrt(sum((p - q) ** 2 for p, q in zip(u, v)))
    return 2 * math.asin(min(1.0, chord / 2))


def crosses(point, anchors):
    r = [distance(point, a) for a in anchors]
    for i, j in ((0, 1), (1, 2), (2, 0)):
        d = distance(anchors[i], anchors[j])
        if not (abs(r[i] - r[j]) + 1e-6 < d < r[i] + r[j] - 1e-6):
            return False
    return True


def points_for(rng, anchors):
    pts = list(anchors)
    for _ in range(2500):
        pts.append((math.degrees(math.asin(rng.uniform(-1, 1))), rng.uniform(-180.0, 180.0)))
    for lat, lon in anchors:
        for step in (1e-7, 1e-4, 0.5):
            for dlat, dlon in ((step, 0), (-step, 0), (0, step), (0, -step)):
                pts.append((max(-90.0, min(90.0, lat + dlat)), lon + dlon))
    for i in range(3):
        a, b = unit(*anchors[i]), unit(*anchors[(i + 1) % 3])
        for t in (-0.3, 0.1, 0.5, 0.9, 1.3):
            v = [p + t * (q - p) for p, q in zip(a, b)]
            n = math.sqrt(sum(c * c for c in v))
            lat, lon = math.degrees(math.asin(v[2] / n)), math.degrees(math.atan2(v[1], v[0]))
            pts.append((lat, lon))
            pts.append((lat + 1e-6, lon))
    return pts[:3] + [p for p in pts[3:] if crosses(p, anchors)]


def main():
    rng = random.Random(20152)
    lines = ["# latitude, longitude (degrees), anchor set, x, y; PROJ +proj=chamb +R=1 with the set's anchors"]
    for index, anchors in enumerate(SETS):
        command = ["proj", "-f", "%.17g", "+proj=chamb", "+R=1"]
        for k, (lat, lon) in enumerate(anchors, 1):
            command += ["+lat_%d=%s" % (k, text(lat)), "+lon_%d=%s" % (k, text(lon))]
        pts = [(text(lat), text(lon)) for lat, lon in points_for(rng, anchors)]
        answers = run(command, ["%s %s" % (lon, lat) for lat, lon in pts])
        for (lat, lon), answer in zip(pts, answers):
            x, y = answer.split()
            lines.append(",".join([lat, lon, str(index), x, y]))
    with open(os.path.join(here, "chamb.csv"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
