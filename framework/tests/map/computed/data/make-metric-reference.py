#!/usr/bin/env python3
"""Reference points of metric lines on WGS 84, from GeodSolve and RhumbSolve (Debian's
geographiclib-tools), for the metric-line tests.

Writes metric-reference.csv beside this script. Columns: kind, lat1, lon1, p1, p2, t, r1, r2
(degrees and metres). Kinds, 500 random lines each:
  geodesic-ends      p1, p2 = lat2, lon2; r1, r2 = the point at fraction t of the shortest
                     geodesic's length;
  geodesic-distance  p1, p2 = azi1, s (m); r1, r2 = the point at distance t s;
  rhumb-ends         p1, p2 = lat2, lon2; r1, r2 = the rhumb line's point whose longitude has
                     changed by t times the whole change (bisection on RhumbSolve's distance);
  rhumb-distance     p1, p2 = azi12, s (m); r1, r2 = the point at distance t s.
Rhumb rows keep end latitudes within 85 degrees and |cos azi12| >= 1e-2, where the rhumb
formulas keep their digits; geodesic rows skip nearly antipodal ends, where the shortest line is
not unique.
Run: python3 make-metric-reference.py (needs GeodSolve and RhumbSolve on the path).
"""
import math
import os
import random
import subprocess

random.seed(20261215)
N = 500
HERE = os.path.dirname(os.path.abspath(__file__))


def solve(tool, args, lines):
    out = subprocess.run([tool, *args, "-p", "9"], input="\n".join(lines) + "\n", capture_output=True, text=True,
                         check=True).stdout.split("\n")
    return [row.split() for row in out if row.strip()]


def lat():
    return math.degrees(math.asin(random.uniform(-1, 1)))


def lon():
    return random.uniform(-180, 180)


rows = []

# Geodesics between two ends.
ends = []
while len(ends) < N:
    a, b, c, d = lat(), lon(), lat(), lon()
    if abs(a + c) < 1 and abs(abs(b - d) - 180) < 1:
        continue
    ends.append((a, b, c, d, random.random()))
inverse = solve("GeodSolve", ["-i"], [f"{a!r} {b!r} {c!r} {d!r}" for a, b, c, d, _ in ends])
direct = solve("GeodSolve", [], [f"{a!r} {b!r} {inv[0]} {t * float(inv[2])!r}"
                                 for (a, b, _, _, t), inv in zip(ends, inverse)])
for (a, b, c, d, t), out in zip(ends, direct):
    rows.append(("geodesic-ends", a, b, c, d, t, out[0], out[1]))

# Geodesics by azimuth and distance, up to half a meridian's circumference and beyond.
lines = [(lat(), lon(), random.uniform(-180, 180), random.uniform(1, 3.0e7), random.random()) for _ in range(N)]
direct = solve("GeodSolve", [], [f"{a!r} {b!r} {z!r} {t * s!r}" for a, b, z, s, t in lines])
for (a, b, z, s, t), out in zip(lines, direct):
    rows.append(("geodesic-distance", a, b, z, s, t, out[0], out[1]))

# Rhumb lines between two ends: t is the fraction of the longitude change (the rhumb is straight
# in longitude and isometric latitude); the point is found on RhumbSolve's line by bisecting the
# distance until its longitude change is t times the whole one.
ends = []
while len(ends) < N:
    a, c = random.uniform(-85, 85), random.uniform(-85, 85)
    b, d = lon(), lon()
    if abs(a - c) < 0.1:
        continue
    ends.append((a, b, c, d, random.random()))
inverse = solve("RhumbSolve", ["-i"], [f"{a!r} {b!r} {c!r} {d!r}" for a, b, c, d, _ in ends])
kept = [(end, float(inv[0]), float(inv[1])) for end, inv in zip(ends, inverse)
        if abs(math.cos(math.radians(float(inv[0])))) >= 1e-2]


def wrapped(x):
    # The shortest rhumb changes longitude by at most half a turn.
    return (x + 180) % 360 - 180


low = [0.0] * len(kept)
high = [s for _, _, s in kept]
for _ in range(64):
    middle = [(lo + hi) / 2 for lo, hi in zip(low, high)]
    out = solve("RhumbSolve", [], [f"{a!r} {b!r} {z!r} {m!r}" for ((a, b, c, d, t), z, s), m in zip(kept, middle)])
    for i, (((a, b, c, d, t), z, s), row) in enumerate(zip(kept, out)):
        change, total = wrapped(float(row[1]) - b), wrapped(d - b)
        if abs(change) < abs(t * total):
            low[i] = middle[i]
        else:
            high[i] = middle[i]
direct = solve("RhumbSolve", [], [f"{a!r} {b!r} {z!r} {(lo + hi) / 2!r}"
                                  for ((a, b, c, d, t), z, s), lo, hi in zip(kept, low, high)])
for ((a, b, c, d, t), _, _), out in zip(kept, direct):
    rows.append(("rhumb-ends", a, b, c, d, t, out[0], out[1]))

# Rhumb lines by azimuth and distance, stopping short of the poles.
lines = []
while len(lines) < N:
    a, b, z = random.uniform(-80, 80), lon(), random.uniform(-180, 180)
    if abs(math.cos(math.radians(z))) < 1e-2:
        continue
    s = random.uniform(1, 2.0e7)
    # Keep the run within 85 degrees of latitude: about 111 km a degree along the meridian.
    limit = (85 - a if math.cos(math.radians(z)) > 0 else a + 85) * 110e3 / abs(math.cos(math.radians(z)))
    lines.append((a, b, z, min(s, limit), random.random()))
direct = solve("RhumbSolve", [], [f"{a!r} {b!r} {z!r} {t * s!r}" for a, b, z, s, t in lines])
for (a, b, z, s, t), out in zip(lines, direct):
    rows.append(("rhumb-distance", a, b, z, s, t, out[0], out[1]))

with open(os.path.join(HERE, "metric-reference.csv"), "w") as f:
    f.write("# kind,lat1,lon1,p1,p2,t,r1,r2 (see make-metric-reference.py)\n")
    for row in rows:
        f.write(",".join(str(v) for v in row) + "\n")
print(len(rows), "rows")
