#!/usr/bin/python3
# Writes meridian_arc.csv: meridian arcs from the equator (semimajor axis 1) computed with mpmath at
# 40 digits, m(phi) = E(phi | e^2) - e^2 sin(phi) cos(phi) / sqrt(1 - e^2 sin^2(phi)).
# Run: /usr/bin/python3 make_meridian_arc.py   Columns: f, latitude (degrees), arc, quarter meridian.
import os
from mpmath import mp, mpf, ellipe, sin, cos, sqrt, pi

mp.dps = 40
here = os.path.dirname(os.path.abspath(__file__))
flattenings = ["0", "1/298.257223563", "1/150", "1/3"]
latitudes = ["0", "1e-9", "0.5", "10", "33.3", "45", "60", "80", "89.9", "90", "-45", "-90"]
with open(os.path.join(here, "meridian_arc.csv"), "w") as out:
    out.write("# f,latitude,arc,quarter\n")
    for fs in flattenings:
        num, _, den = fs.partition("/")
        f = mpf(num) / mpf(den) if den else mpf(num)
        # The same double the test gives to the moduli pair: e = sqrt(f (2 - f)) rounded.
        fd = float(f)
        e2 = mpf(float(sqrt(mpf(fd) * (2 - mpf(fd))))) ** 2
        quarter = ellipe(e2)
        for ls in latitudes:
            phi = mpf(float(mpf(ls) * pi / 180))  # the double the test passes
            arc = ellipe(phi, e2) - e2 * sin(phi) * cos(phi) / sqrt(1 - e2 * sin(phi) ** 2)
            out.write("%r,%s,%s,%s\n" % (fd, ls, mp.nstr(arc, 20), mp.nstr(quarter, 20)))
