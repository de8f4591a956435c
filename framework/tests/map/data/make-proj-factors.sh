#!/bin/sh
# Writes proj-factors.txt: PROJ's scale factors (h, k, areal s, angular deformation omega in
# degrees, Tissot a, b; "proj -S", six significant digits) at random and hard points of six maps,
# the reference of the map description's distortion block. Needs proj-bin and python3.
# Usage: sh make-proj-factors.sh   (from this folder)
set -eu
python3 - <<'PY'
import random, subprocess

# label, PROJ definition, longitude range, latitude range
MAPS = [
    ("sphere-mercator", "+proj=merc +R=6371007.1809", (-180, 180), (-80, 80)),
    ("sphere-laea", "+proj=laea +lat_0=90 +R=6371007.1809", (-180, 180), (-85, 90)),
    ("sphere-miller", "+proj=mill +R=6371007.1809", (-180, 180), (-89, 89)),
    ("wgs84-mercator", "+proj=merc +ellps=WGS84", (-180, 180), (-80, 80)),
    ("wgs84-laea", "+proj=laea +lat_0=90 +ellps=WGS84", (-180, 180), (-85, 90)),
    # PROJ's ellipsoidal Cassini is a series whose error reaches 1e-5 some 10 degrees from the
    # central meridian: compared near it only. (PROJ's eqc takes every datum as a sphere, so it is
    # no reference for an ellipsoidal plate carree.)
    ("wgs84-cassini", "+proj=cass +ellps=WGS84", (-2, 2), (-85, 85)),
]
HARD = [(0, 0), (0, 0.001), (179.5, 0), (-179.5, 45), (0, 60), (90, -60), (45, 79.9), (-45, -79.9),
        (0.000001, 10), (12.5, 33.3)]

rng = random.Random(58)
with open("proj-factors.txt", "w") as out:
    out.write("# label lon lat h k s omega a b (proj -S)\n")
    for label, definition, (lon0, lon1), (lat0, lat1) in MAPS:
        points = [(lon, lat) for lon, lat in HARD if lon0 <= lon <= lon1 and lat0 <= lat <= lat1]
        points += [(rng.uniform(lon0, lon1), rng.uniform(lat0, lat1)) for _ in range(500)]
        text = "".join("%.9f %.9f\n" % p for p in points)
        result = subprocess.run(["proj", "-S"] + definition.split(), input=text, capture_output=True,
                                text=True, check=True).stdout.splitlines()
        for (lon, lat), line in zip(points, result):
            factors = line.split("<")[1].rstrip(">").split()
            out.write("%s %.9f %.9f %s\n" % (label, lon, lat, " ".join(factors)))
PY
