#!/usr/bin/python3
# Writes reference.csv: geodesic inverse and direct solutions from an independent high-accuracy
# solver (Debian's python3-geographiclib), semimajor axis 1. Run: /usr/bin/python3 make_reference.py
# Columns: name, f, lat1, lon1, lat2, lon2 (degrees), s12 (units of a), azi1 (degrees).
import math
import os
from geographiclib.geodesic import Geodesic

WGS84 = 1 / 298.257223563
cases = [
    # name, f, lat1, lon1, lat2, lon2
    ("sphere general", 0.0, 30, 10, -20, 100),
    ("sphere meridional", 0.0, -10, 5, 60, 5),
    ("general", WGS84, 40.6, -73.8, 51.6, -0.5),
    ("general south", WGS84, -33.9, 151.2, -12.0, -77.0),
    ("general west", WGS84, 35.7, 139.8, 37.6, -122.4),
    ("cross equator", WGS84, 10, 20, -30, 60),
    ("start toward equator", WGS84, 30, 0, -5, 100),
    ("past the vertex", WGS84, 20, 0, 25, 120),
    ("past the vertex south", WGS84, -10, 0, -5, 140),
    ("high latitudes over the pole region", WGS84, 80, 0, 75, 170),
    ("equatorial", WGS84, 0, 0, 0, 90),
    ("equatorial west", WGS84, 0, 10, 0, -100),
    ("equatorial long", WGS84, 0, 0, 0, 179),
    ("meridional north", WGS84, -30, 45, 50, 45),
    ("meridional south", WGS84, 70, -120, -60, -120),
    ("over the pole", WGS84, 80, 0, 70, 180),
    ("pole start", WGS84, 90, 0, 30, 40),
    ("south pole start", WGS84, -90, 0, 10, -70),
    ("to the pole", WGS84, 45, 10, 90, 0),
    ("very short", WGS84, 45, 10, 45.00001, 10.00001),
    ("very short equator", WGS84, 0, 0, 1e-7, 1e-7),
    ("metre", WGS84, -60, 30, -60.000009, 30),
    ("near antipodal", WGS84, 10, 0, -10.5, 179.5),
    ("near antipodal 2", WGS84, 0.5, 0, -0.4, 179.8),
    ("near antipodal 3", WGS84, 40, 0, -40.2, 179.9),
    ("antipodal on the meridian", WGS84, 30, 0, -30, 180),
    ("short high", WGS84, 89.9, 0, 89.8, 90),
    ("f 1/150 general", 1 / 150, 12, -40, 55, 30),
    ("f 1/150 past vertex", 1 / 150, 5, 0, 10, 130),
    ("f 1/150 near antipodal", 1 / 150, 20, 0, -19, 179),
    ("f 1/150 meridional", 1 / 150, -45, 0, 45, 0),
    ("f 1/150 equatorial", 1 / 150, 0, -30, 0, 60),
    ("f 1/150 pole start", 1 / 150, 90, 0, -20, 100),
    ("f 1/1000 general", 1 / 1000, 60, 10, -45, 80),
    ("f 1/1000 short", 1 / 1000, -33, 18, -33.001, 18.002),
]
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "reference.csv"), "w") as out:
    out.write("# name,f,lat1,lon1,lat2,lon2,s12,azi1 (degrees; s12 in units of the semimajor axis)\n")
    for name, f, lat1, lon1, lat2, lon2 in cases:
        g = Geodesic(1.0, f)
        r = g.Inverse(lat1, lon1, lat2, lon2)
        out.write("%s,%r,%r,%r,%r,%r,%.17g,%.17g\n" % (name, f, lat1, lon1, lat2, lon2, r["s12"], r["azi1"]))

# direct.csv: destinations, for starts at or next to a vertex where the longitude to the vertex is
# most sensitive to rounding. Columns: name, f, lat1, lon1, azi1 (degrees), s12 (units of a),
# lat2, lon2 (degrees).
direct = [
    ("at the vertex short", WGS84, 20, 10, 90, 1e-3),
    ("at the vertex long", WGS84, 20, 10, 90, 1.0),
    ("at the vertex west", WGS84, -35, 10, -90, 0.3),
    ("next to the vertex", WGS84, 20, 10, 89.9999999, 0.2),
    ("f 1/150 at the vertex", 1 / 150, 60, -20, 90, 0.05),
]
with open(os.path.join(here, "direct.csv"), "w") as out:
    out.write("# name,f,lat1,lon1,azi1,s12,lat2,lon2 (degrees; s12 in units of the semimajor axis)\n")
    for name, f, lat1, lon1, azi1, s12 in direct:
        r = Geodesic(1.0, f).Direct(lat1, lon1, azi1, s12)
        out.write("%s,%r,%r,%r,%r,%r,%.17g,%.17g\n" % (name, f, lat1, lon1, azi1, s12, r["lat2"], r["lon2"]))
