#!/usr/bin/python3
# Writes datum_shift.csv: datum shifts through earth-centred coordinates computed by PROJ
# (cs2cs --3d, each datum a longlat CRS with +towgs84), which the shift's tests read.
#   apt-get install proj-bin
#   /usr/bin/python3 make_datum_shift.py
# "datum" lines define the datums: name, a (m), "rf" or "b" and its value, dX, dY, dZ (m),
# rX, rY, rZ (seconds of arc), scale difference (ppm), as +towgs84 takes them (position vector
# rotations). "shift" lines: source, target, latitude, longitude (degrees), height (m), then
# PROJ's latitude, longitude and height on the target. Points are random (fixed seed) within 85°
# of the equator, plus a few fixed ones.
import os
import random
import subprocess

here = os.path.dirname(os.path.abspath(__file__))
datums = {
    # name: (a, kind, value, dX, dY, dZ, rX, rY, rZ, ppm)
    "wgs84": (6378137.0, "rf", 298.257223563, 0, 0, 0, 0, 0, 0, 0),
    "nad27": (6378206.4, "b", 6356583.8, -8, 160, 176, 0, 0, 0, 0),
    "tokyo": (6377397.155, "b", 6356078.966, -146.414, 507.337, 680.507, 0, 0, 0, 0),
    "clarke80": (6378249.145, "rf", 293.465, 0, 0, 0, 0, 0, 0, 0),
    "osgb36": (6377563.396, "b", 6356256.909, 446.448, -125.157, 542.06, 0.15, 0.247, 0.842, -20.489),
    "dhdn": (6377397.155, "b", 6356078.966, 598.1, 73.7, 418.2, 0.202, 0.045, -2.455, 6.7),
    "scaled": (6378388.0, "rf", 297.0, 0, 0, 0, 0, 0, 0, 1.0),
    "rotated": (6378137.0, "rf", 298.257222101, 0, 0, 0, 1.0, -0.5, 0.3, 0),
}
pairs = [("nad27", "wgs84"), ("wgs84", "tokyo"), ("clarke80", "wgs84"), ("osgb36", "wgs84"), ("wgs84", "osgb36"),
         ("osgb36", "dhdn"), ("scaled", "nad27"), ("nad27", "scaled"), ("rotated", "tokyo")]


def crs(name):
    a, kind, value = datums[name][:3]
    return ["+proj=longlat", "+a=%r" % a, "+%s=%r" % (kind, value),
            "+towgs84=" + ",".join("%r" % float(x) for x in datums[name][3:]), "+no_defs"]


random.seed(20240613)
with open(os.path.join(here, "datum_shift.csv"), "w") as out:
    out.write("# datum,name,a,rf|b,value,dX,dY,dZ,rX,rY,rZ,ppm\n")
    for name, d in datums.items():
        out.write("datum,%s,%r,%s,%r,%s\n" % (name, d[0], d[1], d[2], ",".join("%r" % float(x) for x in d[3:])))
    out.write("# shift,source,target,latitude,longitude,height,latitude,longitude,height\n")
    for source, target in pairs:
        points = [(0.0, 0.0, 0.0), (51.5, -0.1, 45.0), (-33.9, 151.2, 10.0), (84.9, 179.9, 2000.0)]
        points += [(random.uniform(-85, 85), random.uniform(-180, 180), random.uniform(-500, 5000)) for _ in range(150)]
        command = ["cs2cs", "--3d", "-f", "%.13f"] + crs(source) + ["+to"] + crs(target)
        text = "".join("%r %r %r\n" % (lon, lat, h) for lat, lon, h in points)
        result = subprocess.run(command, input=text, capture_output=True, text=True, check=True).stdout.split("\n")
        for (lat, lon, h), line in zip(points, result):
            lon2, lat2, h2 = line.split()[:3]
            out.write("shift,%s,%s,%r,%r,%r,%s,%s,%s\n" % (source, target, lat, lon, h, lat2, lon2, h2))
