#!/usr/bin/python3
# Writes the reference tables of the conic family's tests from PROJ (proj-bin, libproj). Every row
# of lcc.csv, aea.csv and eqdc.csv: latitude, longitude (degrees, the very decimals given to the
# tool), the datum (0 the unit sphere, 1 WGS 84, 2 Clarke 1866, 3 GRS 80), the latitude of origin
# and the two standard parallels (degrees), then PROJ's x and y in units of the sphere's radius or
# the semimajor axis (the tool is given a = 1):
#   +proj=lcc|aea|eqdc +lat_0 +lat_1 +lat_2 +lon_0=0 (+R=1 | +a=1 +rf | +a=1 +b)
# Symmetric standard parallels, which the tool refuses for its cones, are its cylinders: the cones'
# limits with true scale on the first parallel, the latitude of origin 0:
#   lcc  -> +proj=merc +lat_ts=phi1       aea -> +proj=cea +lat_ts=phi1
#   eqdc -> +proj=eqc +lat_ts=phi1        (sphere only: the tool's eqc is spherical)
# pconic.csv: latitude, longitude, latitude of origin, standard parallels, x, y of
#   +proj=pconic +R=1 +lat_0 +lat_1 +lat_2 (points the tool maps, inside our domain).
# bipc.csv: latitude, longitude, x, y of +proj=bipc +ns +R=1 for points inside the fixed outline
#   of the Americas and outside the band along the junction of the two cones, where each picture
#   adjusts its radius in its own way: a point is kept where neither picture's adjustment applies
#   (alpha <= |theta| in the cone's own terms, computed here as the projection defines them and as
#   the tool does, whose band is wider).
# <name>_factors.csv for lcc, aea, eqdc on WGS 84: latitude, longitude, latitude of origin and the
#   standard parallels, then PROJ's h, k and omega (radians) from the library's proj_factors (the
#   numbers `proj -V` prints, at full precision), 1,000 rows each. The tool differentiates
#   numerically, with errors up to 4e-9 where the scales are large; every row is therefore also
#   computed with mpmath from the cones' own scales (along the parallel k = n rho / m(phi); along
#   the meridian h = k for lcc, 1 / k for aea, 1 for eqdc; omega = 2 asin(|h - k| / (h + k))), and
#   where the tool is more than 1e-9 away (relative) the row holds mpmath's factors.
# Next to a pole that is the apex of an Albers cone the tool's rho = sqrt(C - n q) / n keeps only
# half its digits (C - n q cancels); every aea row is therefore also computed with mpmath at 40
# digits from the textbook formulas (q, m, n, C, rho; the cylinder's x = k lambda, y = q / 2k),
# and where the tool is more than 1e-11 away the row holds mpmath's image; the run prints how many
# rows that was.
# Points: for each cone, random points uniform over the map's domain and the hard ones: the
# poles the map shows, 1e-6 degrees from them, the meridians +-180 and +-179.999999, the standard
# parallels and the latitude of origin, points next to the lcc's far-pole limit.
# Run: /usr/bin/python3 make_conic_tables.py (needs proj-bin and libproj25)
import ctypes
import math

import mpmath
import os
import random
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "cylindric", "data"))
from make_cylindric_tables import run, text  # noqa: E402

mpmath.mp.dps = 40
RANDOM_ROWS = 100
DATUMS = {0: "+R=1", 1: "+a=1 +rf=298.257223563", 2: "+a=1 +b=%s" % repr(6356583.8 / 6378206.4), 3: "+a=1 +rf=298.257222101"}
# (lat0, lat1, lat2): two parallels, one (tangent), southern cones, a flat cone, a steep one,
# parallels on both sides of the equator, a pole as standard parallel (aea, eqdc).
CONES = [(0.0, 30.0, 60.0), (40.0, 40.0, 40.0), (-40.0, -60.0, -30.0), (-90.0, -10.0, -10.0), (23.0, 29.5, 45.5),
         (0.0, -5.0, 12.0), (60.0, 70.0, 85.0), (-10.0, 20.0, -40.0), (35.0, 33.0, 45.0)]
POLE_CONES = [(45.0, 45.0, 90.0), (-45.0, -45.0, -90.0), (0.0, 20.0, 90.0)]
CYLINDERS = [(0.0, 30.0, -30.0), (0.0, -20.0, 20.0), (0.0, 0.0, 0.0)]


def lcc_n(lat1, lat2):
    p1, p2 = math.radians(lat1), math.radians(lat2)
    if lat1 == lat2:
        return math.sin(p1)
    return math.log(math.cos(p1) / math.cos(p2)) / math.log(math.tan(math.pi / 4 + p2 / 2) / math.tan(math.pi / 4 + p1 / 2))


def random_points(rng, count, south=-90.0, north=90.0):
    lo, hi = math.sin(math.radians(south)), math.sin(math.radians(north))
    return [(math.degrees(math.asin(rng.uniform(lo, hi))), rng.uniform(-180.0, 180.0)) for _ in range(count)]


def hard_points(cone, south, north):
    lat0, lat1, lat2 = cone
    pts = []
    for lat in (lat0, lat1, lat2, 0.0, south, north, south + 1e-6, north - 1e-6, (south + north) / 2):
        for lon in (0.0, 180.0, -180.0, 179.999999, -179.999999, 90.0, -45.5, 1e-9):
            pts.append((lat, lon))
    return [(max(south, min(north, a)), b) for a, b in pts]


def latitude_range(proj, cone):
    """The latitudes the map shows, in degrees."""
    lat0, lat1, lat2 = cone
    if proj != "lcc":
        return -90.0, 90.0
    n = lcc_n(lat1, lat2)
    inset = math.degrees(1e-5) * 1.01
    return (-90.0 + inset, 90.0) if n > 0 else (-90.0, 90.0 - inset)


def definition(proj, cone, datum):
    lat0, lat1, lat2 = cone
    if abs(lat1) == abs(lat2) and (lat1 == 0 or (lat1 < 0) != (lat2 < 0)):
        tool = {"lcc": "merc", "aea": "cea", "eqdc": "eqc"}[proj]
        return "+proj=%s +lat_ts=%s +lon_0=0 %s" % (tool, text(lat1), DATUMS[datum])
    return "+proj=%s +lat_0=%s +lat_1=%s +lat_2=%s +lon_0=0 %s" % (proj, text(lat0), text(lat1), text(lat2), DATUMS[datum])


ECCENTRICITY_SQUARED = {0: mpmath.mpf(0), 1: None, 2: None, 3: None}


def eccentricity_squared(datum):
    if datum == 0:
        return mpmath.mpf(0)
    if datum == 2:
        b = mpmath.mpf("6356583.8") / mpmath.mpf("6378206.4")
        return 1 - b * b
    f = 1 / mpmath.mpf({1: "298.257223563", 3: "298.257222101"}[datum])
    return f * (2 - f)


def albers_exact(datum, cone, lat, lon):
    e2 = eccentricity_squared(datum)
    e = mpmath.sqrt(e2)

    def q(phi):
        s = mpmath.sin(phi)
        if e2 == 0:
            return 2 * s
        return (1 - e2) * (s / (1 - e2 * s * s) + mpmath.atanh(e * s) / e)

    def m2(phi):
        return mpmath.cos(phi) ** 2 / (1 - e2 * mpmath.sin(phi) ** 2)

    lat0, lat1, lat2 = (mpmath.radians(mpmath.mpf(v)) for v in cone)
    p, l = mpmath.radians(mpmath.mpf(lat)), mpmath.radians(mpmath.mpf(lon))
    if abs(cone[1]) == abs(cone[2]) and (cone[1] == 0 or (cone[1] < 0) != (cone[2] < 0)):
        k = mpmath.sqrt(m2(lat1))
        return k * l, q(p) / (2 * k)
    n = mpmath.sin(lat1) if cone[1] == cone[2] else (m2(lat1) - m2(lat2)) / (q(lat2) - q(lat1))
    c = m2(lat1) + n * q(lat1)
    rho = mpmath.sqrt(max(mpmath.mpf(0), c - n * q(p))) / n
    rho0 = mpmath.sqrt(max(mpmath.mpf(0), c - n * q(lat0))) / n
    return rho * mpmath.sin(n * l), rho0 - rho * mpmath.cos(n * l)


def cone_table(rng, proj):
    replaced = 0
    rows = []
    cones = CONES + (POLE_CONES if proj != "lcc" else []) + CYLINDERS
    for cone in cones:
        cylinder = definition(proj, cone, 0).startswith("+proj=" + proj) is False
        for datum in DATUMS:
            if cylinder and proj == "eqdc" and datum != 0:
                continue
            south, north = latitude_range(proj, cone)
            if cylinder and proj == "lcc":
                south, north = -89.9, 89.9
            pts = hard_points(cone, south, north) + random_points(rng, RANDOM_ROWS, south, north)
            pts = [(text(a), text(b)) for a, b in pts]
            d = definition(proj, cone, datum)
            answers = run(["proj", "-f", "%.17g"] + d.split(), ["%s %s" % (lon, lat) for lat, lon in pts])
            for (lat, lon), answer in zip(pts, answers):
                x, y = answer.split()[:2]
                if any(bad in v.lower() for v in (x, y) for bad in ("*", "inf", "nan")):
                    continue
                if proj == "aea":
                    ex, ey = albers_exact(datum, cone, lat, lon)
                    size = max(1.0, math.hypot(float(ex), float(ey)))
                    if math.hypot(float(x) - float(ex), float(y) - float(ey)) > 1e-11 * size:
                        replaced += 1
                        x, y = text(float(ex)), text(float(ey))
                rows.append([lat, lon, str(datum), text(cone[0]), text(cone[1]), text(cone[2]), x, y])
    if proj == "aea":
        print("aea rows from mpmath: %d" % replaced)
    write(proj + ".csv", rows, "latitude, longitude, datum, latitude of origin, standard parallels 1 and 2, x, y; PROJ %s (see the script)" % proj)


def write(name, rows, header):
    print("%-16s %6d rows" % (name, len(rows)))
    with open(os.path.join(here, name), "w") as f:
        f.write("# " + header + "\n")
        for r in rows:
            f.write(",".join(r) + "\n")


def pconic_table(rng):
    rows = []
    for lat0, lat1, lat2 in [(40.0, 20.0, 60.0), (-40.0, -20.0, -60.0), (60.0, 50.0, 80.0), (10.0, 5.0, 30.0), (-30.0, -45.0, -10.0)]:
        m = (lat1 + lat2) / 2
        limit = max(m - 90.0, -40.0)
        south, north = (limit + 1e-6, 90.0) if m > 0 else (-90.0, -limit - 1e-6)
        pts = hard_points((lat0, lat1, lat2), south, north) + random_points(rng, 400, south, north)
        pts = [(text(a), text(b)) for a, b in pts]
        d = "+proj=pconic +R=1 +lat_0=%s +lat_1=%s +lat_2=%s +lon_0=0" % (text(lat0), text(lat1), text(lat2))
        for (lat, lon), answer in zip(pts, run(["proj", "-f", "%.17g"] + d.split(), ["%s %s" % (b, a) for a, b in pts])):
            x, y = answer.split()[:2]
            if any(bad in v.lower() for v in (x, y) for bad in ("*", "inf", "nan")):
                continue
            rows.append([lat, lon, text(lat0), text(lat1), text(lat2), x, y])
    write("pconic.csv", rows, "latitude, longitude, latitude of origin, standard parallels 1 and 2, x, y; PROJ +proj=pconic +R=1")


# The bipolar oblique conic's constants, as the projection defines them.
def bipolar_junction_free(lat, lon):
    r = math.radians
    phiB, zAB, lonAW, phiA = r(45), r(104), r(110), r(-20)
    lamB = math.acos((math.cos(zAB) - math.sin(phiB) * math.sin(phiA)) / (math.cos(phiB) * math.cos(phiA))) - lonAW
    n = (math.log(math.sin(r(31))) - math.log(math.sin(r(73)))) / (math.log(math.tan(r(15.5))) - math.log(math.tan(r(36.5))))
    T = math.tan(r(15.5)) ** n + math.tan(r(36.5)) ** n
    d = lonAW + lamB
    azAB = math.acos((math.sin(phiB) * math.cos(phiA) - math.cos(d) * math.cos(phiB) * math.sin(phiA)) / math.sin(zAB))
    azBA = math.acos((math.cos(phiB) * math.sin(phiA) - math.cos(d) * math.sin(phiB) * math.cos(phiA)) / math.sin(zAB))
    p, l = r(lat), r(lon)
    s, c = math.sin(p), math.cos(p)
    zB = math.acos(max(-1, min(1, math.cos(phiB) * c * math.cos(lamB - l) + math.sin(phiB) * s)))
    azB = math.atan2(math.sin(lamB - l), math.cos(phiB) * s / c - math.sin(phiB) * math.cos(lamB - l))
    if azB > azBA:
        zA = math.acos(max(-1, min(1, math.cos(phiA) * c * math.cos(l + lonAW) + math.sin(phiA) * s)))
        azA = math.atan2(math.sin(l + lonAW), s / c * math.cos(phiA) - math.sin(phiA) * math.cos(l + lonAW))
        z, theta = zA, (azAB - azA) * n
    else:
        z, theta = zB, (azBA - azB) * n
    if zAB - z <= 0:
        return True
    alpha = math.acos(min(1.0, (math.tan(z / 2) ** n + math.tan((zAB - z) / 2) ** n) / T))
    # The tool's own band is wider: its test raises the half distance itself to the power n where
    # the projection raises its tangent. A point is kept outside both, with a margin where the two
    # pictures' rounding of the comparison may differ.
    tool_alpha = math.acos(min(1.0, (math.tan(z / 2) ** n + ((zAB - z) / 2) ** n) / T))
    return max(alpha, tool_alpha) + 1e-6 < abs(theta)


def bipc_table(rng):
    rows = []
    pts = []
    while len(pts) < 3000:
        lat, lon = math.degrees(math.asin(rng.uniform(math.sin(math.radians(-60)), math.sin(math.radians(89))))), rng.uniform(-180, 180)
        # Only the Americas' quarter: the outline lies within these longitudes.
        if not (-170 <= lon <= -15 or lon >= 170):
            continue
        if bipolar_junction_free(lat, lon):
            pts.append((text(lat), text(lon)))
    for (lat, lon), answer in zip(pts, run(["proj", "-f", "%.17g", "+proj=bipc", "+ns", "+R=1"], ["%s %s" % (b, a) for a, b in pts])):
        x, y = answer.split()[:2]
        if any(bad in v.lower() for v in (x, y) for bad in ("*", "inf", "nan")):
            continue
        rows.append([lat, lon, x, y])
    write("bipc.csv", rows, "latitude, longitude, x, y; PROJ +proj=bipc +ns +R=1 (inside the bounding box, outside the junction band)")


class _Coord(ctypes.Structure):
    _fields_ = [("v", ctypes.c_double * 4)]


class _Factors(ctypes.Structure):
    _fields_ = [(n, ctypes.c_double) for n in "h k s omega theta alpha a b dx_dlam dx_dphi dy_dlam dy_dphi".split()]


def exact_factors(proj, cone, lat):
    e2 = eccentricity_squared(1)
    e = mpmath.sqrt(e2)
    lat0, lat1, lat2 = (mpmath.radians(mpmath.mpf(v)) for v in cone)
    p = mpmath.radians(mpmath.mpf(lat))

    def m(phi):
        return mpmath.cos(phi) / mpmath.sqrt(1 - e2 * mpmath.sin(phi) ** 2)

    if proj == "lcc":
        def t(phi):
            s = mpmath.sin(phi)
            return mpmath.tan(mpmath.pi / 4 - phi / 2) / ((1 - e * s) / (1 + e * s)) ** (e / 2)
        n = mpmath.sin(lat1) if cone[1] == cone[2] else mpmath.log(m(lat1) / m(lat2)) / mpmath.log(t(lat1) / t(lat2))
        f = m(lat1) / (n * t(lat1) ** n)
        k = n * f * t(p) ** n / m(p)
        h = k
    elif proj == "aea":
        def q(phi):
            s = mpmath.sin(phi)
            return (1 - e2) * (s / (1 - e2 * s * s) + mpmath.atanh(e * s) / e)
        n = mpmath.sin(lat1) if cone[1] == cone[2] else (m(lat1) ** 2 - m(lat2) ** 2) / (q(lat2) - q(lat1))
        c = m(lat1) ** 2 + n * q(lat1)
        k = mpmath.sqrt(c - n * q(p)) / m(p)
        h = 1 / k
    else:
        def arc(phi):
            return mpmath.quad(lambda x: (1 - e2) / (1 - e2 * mpmath.sin(x) ** 2) ** 1.5, [0, phi])
        n = mpmath.sin(lat1) if cone[1] == cone[2] else (m(lat1) - m(lat2)) / (arc(lat2) - arc(lat1))
        g = m(lat1) / n + arc(lat1)
        k = n * (g - arc(p)) / m(p)
        h = mpmath.mpf(1)
    k, h = abs(k), abs(h)
    return h, k, 2 * mpmath.asin(abs(h - k) / (h + k))


def factors_table(rng, proj):
    replaced = 0
    lib = ctypes.CDLL("libproj.so.25")
    lib.proj_create.restype = ctypes.c_void_p
    lib.proj_create.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    lib.proj_factors.restype = _Factors
    lib.proj_factors.argtypes = [ctypes.c_void_p, _Coord]
    rows = []
    cones = [(0.0, 30.0, 60.0), (-40.0, -60.0, -30.0), (40.0, 40.0, 40.0), (23.0, 29.5, 45.5)]
    for cone in cones:
        pj = lib.proj_create(None, definition(proj, cone, 1).encode())
        for lat, lon in random_points(rng, 250, -85.0, 85.0):
            c = _Coord()
            c.v[0], c.v[1] = math.radians(lon), math.radians(lat)
            f = lib.proj_factors(pj, c)
            if not all(math.isfinite(v) for v in (f.h, f.k, f.omega)):
                continue
            h, k, omega = f.h, f.k, f.omega
            eh, ek, eo = (float(v) for v in exact_factors(proj, cone, lat))
            if abs(h - eh) > 1e-9 * eh or abs(k - ek) > 1e-9 * ek or abs(omega - eo) > 1e-9:
                replaced += 1
                h, k, omega = eh, ek, eo
            rows.append([text(lat), text(lon), text(cone[0]), text(cone[1]), text(cone[2]), repr(h), repr(k), repr(omega)])
    print("%s factors from mpmath: %d" % (proj, replaced))
    write(proj + "_factors.csv", rows, "latitude, longitude, latitude of origin, standard parallels, h, k, omega; PROJ proj_factors on WGS 84")


def main():
    rng = random.Random(44)
    for proj in ("lcc", "aea", "eqdc"):
        cone_table(rng, proj)
    pconic_table(rng)
    bipc_table(rng)
    for proj in ("lcc", "aea", "eqdc"):
        factors_table(rng, proj)


if __name__ == "__main__":
    main()
