#!/usr/bin/python3
# Writes molodensky.csv: standard Molodensky shifts between built-in datums computed by PROJ
# (cct +proj=molodensky), which the shift's tests read. PROJ takes the source ellipsoid (a, b),
# da and df (target minus source) and dx, dy, dz as the source datum's shift to WGS 84 minus the
# target's. The datums' numbers come from the built-in table itself.
#   apt-get install proj-bin
#   /usr/bin/python3 make_molodensky.py
# Columns: source name, target name, latitude, longitude (degrees), height (m), then the shifted
# latitude, longitude and height. Points are random (fixed seed) within 85° of the equator.
import os
import random
import re
import subprocess

here = os.path.dirname(os.path.abspath(__file__))
rows_file = os.path.normpath(os.path.join(here, "../../../../src/earth/DatumTableRows.cpp"))
source = open(rows_file, encoding="utf-8").read()
ellipsoids = {}
for name, a, definition, value, code, by_code in re.findall(
        r'\{"([^"]+)", ([-\d.e]+), Definition::(\w+), ([-\d.e]+), (-?\d+), (true|false)\}', source):
    a, value = float(a), float(value)
    if definition in ("kInverseFlattening", "kWgs84"):
        f = 1 / value
        ellipsoids[name] = (a, a * (1 - f), f)
    elif definition == "kSemiMinorAxis":
        ellipsoids[name] = (a, value, 1 - value / a)
transforms = {}
for datum, ellipsoid, datum_code, method, dx, dy, dz, code in re.findall(
        r'\{"([^"]+)", "([^"]+)", (-?\d+), "([^"]+)", ([-\d.e]+), ([-\d.e]+), ([-\d.e]+), (-?\d+)\}', source):
    transforms["%s::%s" % (datum, method)] = (ellipsoid, float(dx), float(dy), float(dz))


def datum(name):
    """(a, b, f, dx, dy, dz) of a transform key or of an ellipsoid name (no shift)."""
    if name in transforms:
        ellipsoid, dx, dy, dz = transforms[name]
        return ellipsoids[ellipsoid] + (dx, dy, dz)
    return ellipsoids[name] + (0.0, 0.0, 0.0)


pairs = [
    ("North American Datum 1927::USA Mean Molodensky", "WGS 84"),
    ("Tokyo Datum::Japan Molodensky", "WGS 84"),
    ("European Datum 1950::Mean Molodensky", "Pulkovo 1942::Russian Federation Molodensky"),
    ("CH1903::Molodensky", "Tokyo Datum::Korea Molodensky"),
    ("Australian Geodetic Datum 1966::Molodensky", "North American Datum 1983::Molodensky"),
    ("South American Datum 1969::Brazil Molodensky", "Cape::Molodensky"),
    ("WGS 84", "Kalianpur 1975::Molodensky"),
    ("Provisional South American Datum 1956::Chile South Molodensky", "GRS 1980"),
]
random.seed(20240612)
with open(os.path.join(here, "molodensky.csv"), "w") as out:
    out.write("# source,target,latitude,longitude,height,shifted latitude,shifted longitude,shifted height\n")
    for source_name, target_name in pairs:
        a1, b1, f1, x1, y1, z1 = datum(source_name)
        a2, b2, f2, x2, y2, z2 = datum(target_name)
        points = [(0.0, 0.0, 0.0), (45.0, 90.0, 1000.0), (-85.0, -179.0, -100.0)]
        points += [(random.uniform(-85, 85), random.uniform(-180, 180), random.uniform(-500, 5000)) for _ in range(150)]
        command = ["cct", "-d", "13", "+proj=molodensky", "+a=%r" % a1, "+b=%r" % b1, "+da=%r" % (a2 - a1),
                   "+df=%r" % (f2 - f1), "+dx=%r" % (x1 - x2), "+dy=%r" % (y1 - y2), "+dz=%r" % (z1 - z2)]
        text = "".join("%r %r %r\n" % (lon, lat, h) for lat, lon, h in points)
        result = subprocess.run(command, input=text, capture_output=True, text=True, check=True).stdout.split("\n")
        for (lat, lon, h), line in zip(points, result):
            lon2, lat2, h2 = line.split()[:3]
            out.write("%s,%s,%r,%r,%r,%s,%s,%s\n" % (source_name, target_name, lat, lon, h, lat2, lon2, h2))
