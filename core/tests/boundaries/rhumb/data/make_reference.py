#!/usr/bin/env python3
"""Reference rhumb lines for the rhumb tests, from RhumbSolve (Debian's geographiclib-tools).

Writes reference.csv beside this script. Columns: kind, f (0 for the unit sphere, else WGS 84's
flattening), lat1, lon1, lat2, lon2, azi12 (degrees), s12 (units of the semimajor axis).
Kinds:
  inverse   from both ends: RhumbSolve -i gives azi12 and s12;
  direct    from the start, azi12 and s12: RhumbSolve gives lat2 and lon2;
  turn      a rhumb given by its azimuth, one full turn of longitude east of its start: s12 is its
            length (negative when the azimuth points west), lat2/lon2 where RhumbSolve puts the
            point at that distance.
Direct rows whose distance runs past a pole (RhumbSolve then gives no longitude) are left out.
RhumbSolve runs with a = 1e6 (it prints distances to a fixed number of decimals) and the
distances are divided by 1e6. Rows keep the end latitudes within +-89.9 degrees, |cos azi12| at
least 1e-3 except for exact east-west rows, and no longitude difference of 180 degrees.

Also writes beyond.csv (same columns, inverse rows only): hand-picked cases outside those limits,
with an end within 1e-4 degree of a pole or an azimuth within about 1e-9 of east or west, where the
formulas are known to lose digits; the tests record how many.
Run: python3 make_reference.py (needs RhumbSolve on the path).
"""
import csv
import math
import os
import random
import subprocess

A = 1e6
WGS84 = 1 / 298.257223563
random.seed(20240612)


def solve(lines, f, inverse):
    args = ["RhumbSolve", "-e", repr(A), repr(f), "-p", "10"] + (["-i"] if inverse else [])
    out = subprocess.run(args, input="\n".join(lines) + "\n", capture_output=True, text=True, check=True).stdout
    return [list(map(float, l.split())) for l in out.strip().split("\n")]


def fixed(values):
    # RhumbSolve reads plain decimals only (no exponent).
    return " ".join("%.17f" % v for v in values)


def isometric(phi, e):
    s = math.sin(phi)
    return math.atanh(s) - e * math.atanh(e * s)


def latitude_of_isometric(psi, e):
    phi = math.atan(math.sinh(psi))
    for _ in range(60):
        s = math.sin(phi)
        # d psi / d phi = (1 - e^2) / ((1 - e^2 s^2) cos phi)
        step = (isometric(phi, e) - psi) * (1 - e * e * s * s) * math.cos(phi) / (1 - e * e)
        phi -= step
        if abs(step) < 1e-17:
            break
    return phi


rows = []
for f in (0.0, WGS84):
    e = math.sqrt(f * (2 - f))
    # Inverse rows, a few along meridians and along parallels.
    cases = []
    while len(cases) < 500:
        lat1 = random.uniform(-89.9, 89.9)
        lon1 = random.uniform(-180, 180)
        r = random.random()
        if r < 0.05:
            lat2, dlon = random.uniform(-89.9, 89.9), 0.0
        elif r < 0.12:
            lat2, dlon = lat1, random.uniform(-179.9, 179.9)
        else:
            lat2, dlon = random.uniform(-89.9, 89.9), random.uniform(-179.9, 179.9)
        cases.append((lat1, lon1, lat2, lon1 + dlon))
    results = solve(["%r %r %r %r" % c for c in cases], f, True)
    for (lat1, lon1, lat2, lon2), (azi, s, _) in zip(cases, results):
        if lat1 != lat2 and abs(math.cos(math.radians(azi))) < 1e-3:
            continue
        rows.append(["inverse", f, lat1, lon1, lat2, lon2, azi, s / A])
    # Direct rows, a few exactly east-west.
    cases = []
    while len(cases) < 700:
        lat1 = random.uniform(-89.9, 89.9)
        lon1 = random.uniform(-180, 180)
        if random.random() < 0.1:
            azi = random.choice([90.0, -90.0])
        else:
            azi = random.uniform(-180, 180)
            if abs(math.cos(math.radians(azi))) < 1e-3:
                continue
        cases.append((lat1, lon1, azi, random.uniform(0, 3) * A))
    results = solve(["%r %r %r %r" % c for c in cases], f, False)
    kept = 0
    for (lat1, lon1, azi, s), (lat2, lon2, _) in zip(cases, results):
        if not (abs(lat2) <= 89.9) or math.isnan(lon2) or kept >= 500:
            continue
        kept += 1
        rows.append(["direct", f, lat1, lon1, lat2, lon2, azi, s / A])
    # Full turns: the length from the isometric latitude reached after 2 pi of longitude, through
    # RhumbSolve's meridian distance between the two latitudes.
    turns = []
    while len(turns) < 60:
        lat1 = random.uniform(-60, 60)
        lon1 = random.uniform(-180, 180)
        t = random.uniform(1, 30) * random.choice([1, -1])
        azi = math.degrees(math.atan2(1, 1 / t)) * random.choice([1, -1])
        dlon = 2 * math.pi  # always a turn east: a westward rhumb runs backward there
        phi2 = latitude_of_isometric(isometric(math.radians(lat1), e) + dlon / math.tan(math.radians(azi)), e)
        if abs(math.degrees(phi2)) > 89.9:
            continue
        turns.append((lat1, lon1, azi, math.degrees(phi2)))
    meridian = solve(["%r 0 %r 0" % (lat1, lat2) for lat1, _, _, lat2 in turns], f, True)
    lengths = [m[1] * (1 if m[0] == 0 else -1) / math.cos(math.radians(azi))
               for m, (_, _, azi, _) in zip(meridian, turns)]
    ends = solve(["%r %r %r %r" % (lat1, lon1, azi, s) for (lat1, lon1, azi, _), s in zip(turns, lengths)], f, False)
    for (lat1, lon1, azi, _), s, (lat2, lon2, _) in zip(turns, lengths, ends):
        rows.append(["turn", f, lat1, lon1, lat2, lon2, azi, s / A])

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference.csv")
with open(path, "w", newline="") as out:
    w = csv.writer(out, lineterminator="\n")
    w.writerow(["kind", "f", "lat1", "lon1", "lat2", "lon2", "azi12", "s12"])
    for r in rows:
        w.writerow([r[0]] + [repr(float(v)) for v in r[1:]])

BEYOND = [
    (89.9999, 10, -30, 60), (-89.9999, -20, 10, 100), (20, 30, 89.9999, -149), (89.9999, 0, 89.9998, 120),
    (-89.99995, 40, -89.9999, -100), (60, 0, 89.99999, 10), (89.99999, 0, 0, 90),
    (40, 0, 40.00000005, 100), (-20, 10, -20.00000003, -120), (0, 0, 0.0000001, 170),
]
path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "beyond.csv")
with open(path, "w", newline="") as out:
    w = csv.writer(out, lineterminator="\n")
    w.writerow(["kind", "f", "lat1", "lon1", "lat2", "lon2", "azi12", "s12"])
    for f in (0.0, WGS84):
        for c, (azi, s, _) in zip(BEYOND, solve([fixed(c) for c in BEYOND], f, True)):
            w.writerow(["inverse"] + [repr(float(v)) for v in (f,) + c + (azi, s / A)])
