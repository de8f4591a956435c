#!/usr/bin/python3
# Writes the reference tables of the azimuthal family's tests from PROJ (proj-bin), on the unit
# sphere. Every row: latitude, longitude (degrees, the very decimals given to the tool), the map's
# centre latitude and longitude (degrees), three parameters p1 p2 p3, then PROJ's x and y.
#   aeqd.csv   +proj=aeqd +R=1 +lat_0 +lon_0                                 p unused
#   airy.csv   +proj=airy +R=1 +no_cut +lat_b=(90 - p1)                      p1 = radius of least
#              error in degrees (the tool's lat_b is the edge's latitude seen from the pole)
#   laea.csv   +proj=laea +R=1                                               p unused
#   ortho.csv  +proj=ortho +R=1                  (front hemisphere only)     p unused
#   stere.csv  +proj=stere +R=1 [+lat_ts=p1]     lat_ts only at the poles: there the tool's picture
#              is ours times (1 + sin |lat_ts|)/2, which the tests divide out; p1 = 90 elsewhere
#   gnom.csv   +proj=gnom +R=1                   (z < 90 degrees)            p unused
#   nsper.csv  +proj=nsper +R=1 +h=p1            p1 = height above the surface in radii
#   tpers.csv  +proj=tpers +R=1 +h=p1 +tilt=p2 +azi=p3   (points with w >= 0.02 only)
#   tpeqd.csv  +proj=tpeqd +R=1 +lat_1 +lon_1 (the centre columns) +lat_2=p1 +lon_2=p2: anchor 1
#              at (-d/2, 0), anchor 2 at (d/2, 0); the map the catalogue builds is this picture
#              turned so that north is up at the anchors' midpoint, a rotation the tests fit on the
#              images of the two anchors and then apply to every row.
# Points: random points uniform over each map's domain, and the hard ones: the centre, the poles,
# the meridians +-180, rings about the centre next to the antipode and to the horizon.
# Next to the antipode (aeqd, laea, stere), next to the centre (airy) and next to an anchor (tpeqd)
# the tool loses digits to an arc cosine or a cancellation; every row of those projections is
# therefore also computed with mpmath at 40 digits from the textbook formulas (the angular
# distance z and azimuth A from the centre, rho(z), x = rho sin A, y = rho cos A; the two-point
# equidistant from its triangle), and where the tool is more than 1e-11 away from mpmath the row
# holds mpmath's image; the run prints how many rows that was.
# Distortion, <name>_factors.csv for aeqd, laea, stere, gnom and ortho on the unit sphere: latitude,
# longitude, centre latitude and longitude (degrees), then PROJ's scale factors h (along the
# meridian) and k (along the parallel) and its angular deformation omega (radians): the factors
# `proj -V` prints, read through the library's proj_factors at full precision, since -V rounds
# omega to a thousandth of a degree. The tool differentiates numerically, with errors up to 1e-7
# where the scales are large (next to the antipode); every row is therefore also computed with
# mpmath from rho(z) (scales rho' along the great circle from the centre, rho / sin z across it),
# and where the tool is more than 1e-9 away the row holds mpmath's factors. Points: random over the map's domain and rings about the
# centre out to the antipode or the horizon, at polar, equatorial and oblique centres; none within
# 0.001 degrees of a pole, where the tool moves the point before differentiating. About 1,000 rows
# each.
# Run: /usr/bin/python3 make_azimuthal_tables.py (needs proj-bin, libproj25 and python3-mpmath)
import ctypes
import math
import os
import random
import sys

import mpmath

mpmath.mp.dps = 40

here = os.path.dirname(os.path.abspath(__file__))
# The decimals the tools read and the way to run them, shared with the cylindric family's tables.
sys.path.insert(0, os.path.join(here, "..", "..", "cylindric", "data"))
from make_cylindric_tables import run, text  # noqa: E402
RANDOM_ROWS = 100
CENTRES = [(90.0, 0.0), (-90.0, 0.0), (0.0, 0.0), (0.0, -150.0), (40.0, -100.0), (-33.5, 151.25), (89.99, 30.0)]


def distance(lat0, lon0, lat, lon):
    """Angular distance in degrees."""
    p0, p, dl = math.radians(lat0), math.radians(lat), math.radians(lon - lon0)
    c = math.sin(p0) * math.sin(p) + math.cos(p0) * math.cos(p) * math.cos(dl)
    return math.degrees(math.acos(max(-1.0, min(1.0, c))))


def destination(lat0, lon0, azimuth, dist):
    """The point `dist` degrees from (lat0, lon0) in direction `azimuth` (degrees)."""
    p0, a, d = math.radians(lat0), math.radians(azimuth), math.radians(dist)
    s = math.sin(p0) * math.cos(d) + math.cos(p0) * math.sin(d) * math.cos(a)
    lat = math.asin(max(-1.0, min(1.0, s)))
    lon = math.radians(lon0) + math.atan2(math.sin(a) * math.sin(d) * math.cos(p0), math.cos(d) - math.sin(p0) * s)
    lon = math.remainder(lon, 2 * math.pi)
    return math.degrees(lat), math.degrees(lon)


def random_points(rng, count):
    return [(math.degrees(math.asin(rng.uniform(-1, 1))), rng.uniform(-180.0, 180.0)) for _ in range(count)]


def hard_points(lat0, lon0, rings):
    pts = [(lat0, lon0), (90.0, 0.0), (-90.0, 0.0), (89.999999, 45.0), (-89.999999, -45.0)]
    pts += [(lat, lon) for lat in (0.0, 30.0, -60.0) for lon in (180.0, -180.0, 179.999999, -179.999999)]
    pts += [destination(lat0, lon0, az, d) for d in rings for az in range(-180, 180, 30)]
    pts += [destination(lat0, lon0, az + 7.5, d) for d in (1e-7, 1e-3, 1.0) for az in range(0, 360, 90)]
    return pts


def polar(lat0, lon0, lat, lon):
    """Angular distance z and azimuth A (clockwise from north) of (lat, lon) from (lat0, lon0), mpmath."""
    p0, l0, p, l = (mpmath.radians(mpmath.mpf(v)) for v in (lat0, lon0, lat, lon))
    dl = l - l0
    # Vectors and atan2, exact next to the centre and the antipode alike.
    sz = mpmath.sqrt((mpmath.cos(p) * mpmath.sin(dl)) ** 2 +
                     (mpmath.cos(p0) * mpmath.sin(p) - mpmath.sin(p0) * mpmath.cos(p) * mpmath.cos(dl)) ** 2)
    cz = mpmath.sin(p0) * mpmath.sin(p) + mpmath.cos(p0) * mpmath.cos(p) * mpmath.cos(dl)
    z = mpmath.atan2(sz, cz)
    a = mpmath.atan2(mpmath.cos(p) * mpmath.sin(dl), mpmath.cos(p0) * mpmath.sin(p) - mpmath.sin(p0) * mpmath.cos(p) * mpmath.cos(dl))
    return z, a


def azimuthal(radius):
    """The mpmath image of an azimuthal projection with rho = radius(z, p1)."""
    def image(lat0, lon0, p1, p2, p3, lat, lon):
        z, a = polar(lat0, lon0, lat, lon)
        rho = radius(z, p1)
        return rho * mpmath.sin(a), rho * mpmath.cos(a)
    return image


def airy_radius(z, beta):
    b = mpmath.radians(mpmath.mpf(beta)) / 2
    c = 0 if b == 0 else -mpmath.log(mpmath.cos(b)) / mpmath.tan(b) ** 2
    h = z / 2
    return 2 * (c * mpmath.tan(h) - mpmath.log(mpmath.cos(h)) / mpmath.tan(h)) if h != 0 else mpmath.mpf(0)


def stere_radius(z, lat_ts):
    k = (1 + mpmath.sin(mpmath.radians(abs(mpmath.mpf(lat_ts))))) / 2
    return 2 * k * mpmath.tan(z / 2)


def two_point(lat1, lon1, lat2, lon2, p3, lat, lon):
    def vec(la, lo):
        la, lo = mpmath.radians(mpmath.mpf(la)), mpmath.radians(mpmath.mpf(lo))
        return mpmath.matrix([mpmath.cos(la) * mpmath.cos(lo), mpmath.cos(la) * mpmath.sin(lo), mpmath.sin(la)])

    def angle(u, v):
        c = u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]
        return mpmath.atan2(mpmath.sqrt(sum(x * x for x in c)), sum(u[i] * v[i] for i in range(3)))

    a, b, q = vec(lat1, lon1), vec(lat2, lon2), vec(lat, lon)
    d, z1, z2 = angle(a, b), angle(a, q), angle(b, q)
    x = (z1 ** 2 - z2 ** 2) / (2 * d)
    y2 = z1 ** 2 - (x + d / 2) ** 2
    y = mpmath.sqrt(y2) if y2 > 0 else mpmath.mpf(0)
    n = a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]
    if sum(n[i] * q[i] for i in range(3)) < 0:
        y = -y
    return x, y


def table(rng, name, definition, configs, keep, rings, exact=None):
    """Rows of PROJ's forward for each (lat0, lon0, p1, p2, p3) of `configs` over the points `keep`
    accepts; `definition` is formatted with the config."""
    rows = []
    replaced = 0
    for lat0, lon0, p1, p2, p3 in configs:
        d = definition.format(lat0=text(lat0), lon0=text(lon0), p1=text(p1), p2=text(p2), p3=text(p3), lb=text(90 - p1))
        pts = hard_points(lat0, lon0, rings(p1, p2, p3)) + random_points(rng, RANDOM_ROWS)
        pts = [(text(lat), text(lon)) for lat, lon in pts if keep(lat0, lon0, p1, p2, p3, lat, lon)]
        answers = run(["proj", "-f", "%.17g"] + d.split(), ["%s %s" % (lon, lat) for lat, lon in pts])
        for (lat, lon), answer in zip(pts, answers):
            x, y = answer.split()[:2]
            if "*" in x or "inf" in x.lower() or "nan" in x.lower() or "inf" in y.lower() or "nan" in y.lower():
                continue
            if exact:
                ex, ey = exact(lat0, lon0, p1, p2, p3, lat, lon)
                if math.hypot(float(x) - float(ex), float(y) - float(ey)) > 1e-11:
                    replaced += 1
                    x, y = text(float(ex)), text(float(ey))
            rows.append([lat, lon, text(lat0), text(lon0), text(p1), text(p2), text(p3), x, y])
    print("%-10s %5d rows, %d from mpmath" % (name, len(rows), replaced))
    with open(os.path.join(here, name), "w") as f:
        f.write("# latitude, longitude, centre latitude, centre longitude (degrees), p1, p2, p3, x, y; PROJ %s\n" % definition)
        for r in rows:
            f.write(",".join(r) + "\n")


class _Coord(ctypes.Structure):
    _fields_ = [("v", ctypes.c_double * 4)]


class _Factors(ctypes.Structure):
    _fields_ = [(n, ctypes.c_double) for n in "h k s omega theta alpha a b dx_dlam dx_dphi dy_dlam dy_dphi".split()]


def proj_factors(definition):
    """PROJ's factors at (lat, lon) in degrees for `definition`: a function giving (h, k, omega)."""
    lib = ctypes.CDLL("libproj.so.25")
    lib.proj_create.restype = ctypes.c_void_p
    lib.proj_create.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    lib.proj_factors.restype = _Factors
    lib.proj_factors.argtypes = [ctypes.c_void_p, _Coord]
    pj = lib.proj_create(None, definition.encode())
    if not pj:
        raise RuntimeError("PROJ refused " + definition)

    def at(lat, lon):
        c = _Coord()
        c.v[0], c.v[1] = math.radians(lon), math.radians(lat)
        f = lib.proj_factors(pj, c)
        return f.h, f.k, f.omega
    return at


FACTOR_ROWS = 200
FACTOR_CENTRES = [(90.0, 0.0), (0.0, 0.0), (40.0, -100.0), (-33.5, 151.25), (-90.0, 0.0)]


def azimuthal_factors(radius, lat0, lon0, lat, lon):
    """h, k and omega of the azimuthal projection rho = radius(z) at (lat, lon), mpmath: the scales
    are rho'(z) along the great circle from the centre and rho / sin z across it, and that circle
    meets the meridian at the point's azimuth towards the centre."""
    z, _ = polar(lat0, lon0, lat, lon)
    psi = polar(lat, lon, lat0, lon0)[1]
    radial, across = mpmath.diff(radius, z), radius(z) / mpmath.sin(z)
    h = mpmath.sqrt((radial * mpmath.cos(psi)) ** 2 + (across * mpmath.sin(psi)) ** 2)
    k = mpmath.sqrt((radial * mpmath.sin(psi)) ** 2 + (across * mpmath.cos(psi)) ** 2)
    a, b = max(radial, across), min(radial, across)
    return h, k, 2 * mpmath.asin((a - b) / (a + b))


def factors_table(rng, name, definition, reach, rings, radius):
    """PROJ's h, k, omega at points less than `reach` degrees from each centre; where the tool is
    more than 1e-9 (relative for h and k) from the factors of rho = radius(z) in mpmath, the row
    holds mpmath's."""
    rows = []
    replaced = 0
    for lat0, lon0 in FACTOR_CENTRES:
        at = proj_factors(definition.format(lat0=text(lat0), lon0=text(lon0)))
        # Uniform over the cap within `reach` of the centre; about a pole, rings along its meridians.
        pts = [(math.copysign(90 - d, lat0), az + 11.25) if abs(lat0) == 90 else destination(lat0, lon0, az + 11.25, d)
               for d in rings for az in range(-180, 180, 45)]
        top = math.cos(math.radians(reach))
        pts += [destination(lat0, lon0, rng.uniform(-180, 180), math.degrees(math.acos(rng.uniform(top, 1))))
                for _ in range(FACTOR_ROWS)]
        pts = [(float(text(lat)), float(text(lon))) for lat, lon in pts]
        for lat, lon in pts:
            if abs(lat) > 90 - 1e-3 or distance(lat0, lon0, lat, lon) >= reach:
                continue
            h, k, omega = at(lat, lon)
            if not all(math.isfinite(v) for v in (h, k, omega)):
                continue
            exact = azimuthal_factors(radius, lat0, lon0, lat, lon)
            if max(abs(h - exact[0]) / exact[0], abs(k - exact[1]) / exact[1], abs(omega - exact[2])) > 1e-9:
                replaced += 1
                h, k, omega = (float(v) for v in exact)
            rows.append([text(lat), text(lon), text(lat0), text(lon0), repr(h), repr(k), repr(omega)])
    print("%-18s %5d rows, %d from mpmath" % (name, len(rows), replaced))
    with open(os.path.join(here, name), "w") as f:
        f.write("# latitude, longitude, centre latitude, centre longitude (degrees), h, k, omega (radians); PROJ's factors of %s\n"
                % definition)
        for r in rows:
            f.write(",".join(r) + "\n")


def everywhere(lat0, lon0, p1, p2, p3, lat, lon):
    return distance(lat0, lon0, lat, lon) < 180 - 1e-5


def tilt_w(lat0, lon0, h, tilt, azi, lat, lon):
    """The tilt denominator of the point (the tests' picture), or None behind the horizon."""
    z = math.radians(distance(lat0, lon0, lat, lon))
    P = 1 + h
    if math.cos(z) < 1 / P:
        return None
    p0, p, dl = math.radians(lat0), math.radians(lat), math.radians(lon - lon0)
    # Azimuth of the point from the centre, clockwise from north.
    az = math.atan2(math.sin(dl) * math.cos(p), math.cos(p0) * math.sin(p) - math.sin(p0) * math.cos(p) * math.cos(dl))
    rho = h * math.sin(z) / (P - math.cos(z))
    X, Y = rho * math.sin(az), rho * math.cos(az)
    g, w = math.radians(azi), math.radians(tilt)
    u = Y * math.cos(g) + X * math.sin(g)
    return u * math.sin(w) / h + math.cos(w)


def main():
    rng = random.Random(20261214)
    plain = [(lat0, lon0, 0.0, 0.0, 0.0) for lat0, lon0 in CENTRES]
    far = lambda p1, p2, p3: (90.0, 179.0, 179.9, 179.999, 180 - 1e-4)
    table(rng, "aeqd.csv", "+proj=aeqd +R=1 +lat_0={lat0} +lon_0={lon0}", plain, everywhere, far, azimuthal(lambda z, p: z))
    table(rng, "laea.csv", "+proj=laea +R=1 +lat_0={lat0} +lon_0={lon0}", plain, everywhere, far,
          azimuthal(lambda z, p: 2 * mpmath.sin(z / 2)))
    airy = [(lat0, lon0, beta, 0.0, 0.0) for (lat0, lon0), other in zip(CENTRES, (30.0, 150.0, 165.0, 10.0, 120.0, 150.0, 60.0))
            for beta in (90.0, other)]
    table(rng, "airy.csv", "+proj=airy +R=1 +no_cut +lat_0={lat0} +lon_0={lon0} +lat_b={lb}", airy,
          lambda lat0, lon0, b, p2, p3, lat, lon: distance(lat0, lon0, lat, lon) < (178 if b < 160 else 150),
          lambda p1, p2, p3: (90.0, 120.0, 170.0, 177.0), azimuthal(airy_radius))
    front = lambda lat0, lon0, p1, p2, p3, lat, lon: distance(lat0, lon0, lat, lon) < 90 - 1e-9
    table(rng, "ortho.csv", "+proj=ortho +R=1 +lat_0={lat0} +lon_0={lon0}", plain, front,
          lambda p1, p2, p3: (60.0, 89.0, 89.999, 90 - 1e-6))
    stere = [(lat0, lon0, 90.0, 0.0, 0.0) for lat0, lon0 in CENTRES] + [(90.0, 0.0, 71.0, 0.0, 0.0), (-90.0, 0.0, 60.0, 0.0, 0.0)]
    table(rng, "stere.csv", "+proj=stere +R=1 +lat_0={lat0} +lon_0={lon0} +lat_ts={p1}", stere,
          lambda lat0, lon0, p1, p2, p3, lat, lon: distance(lat0, lon0, lat, lon) < 179.9,
          lambda p1, p2, p3: (90.0, 150.0, 179.0, 179.8), azimuthal(stere_radius))
    table(rng, "gnom.csv", "+proj=gnom +R=1 +lat_0={lat0} +lon_0={lon0}", plain,
          lambda lat0, lon0, p1, p2, p3, lat, lon: distance(lat0, lon0, lat, lon) < 89.9,
          lambda p1, p2, p3: (45.0, 80.0, 89.0, 89.8))
    nsper = [(lat0, lon0, h, 0.0, 0.0) for (lat0, lon0), other in zip(CENTRES, (0.05, 5.6, 0.01, 35.0, 0.05, 5.6, 0.3))
             for h in (1.0, other)]
    horizon = lambda h: math.degrees(math.acos(1 / (1 + h)))
    table(rng, "nsper.csv", "+proj=nsper +R=1 +lat_0={lat0} +lon_0={lon0} +h={p1}", nsper,
          lambda lat0, lon0, h, p2, p3, lat, lon: distance(lat0, lon0, lat, lon) < horizon(h) - 1e-7,
          lambda h, p2, p3: (horizon(h) / 2, horizon(h) - 0.1, horizon(h) - 1e-4, horizon(h) - 1e-6))
    tpers = [(lat0, lon0, h, tilt, azi) for lat0, lon0 in CENTRES[2:6] for h, tilt, azi in
             ((0.1, 30.0, 0.0), (1.0, 50.0, 30.0), (0.5, 0.0, 0.0), (2.0, 70.0, -120.0))]

    def tpers_keep(lat0, lon0, h, tilt, azi, lat, lon):
        w = tilt_w(lat0, lon0, h, tilt, azi, lat, lon)
        return w is not None and w >= 0.02 and distance(lat0, lon0, lat, lon) < horizon(h) - 1e-7

    table(rng, "tpers.csv", "+proj=tpers +R=1 +lat_0={lat0} +lon_0={lon0} +h={p1} +tilt={p2} +azi={p3}", tpers, tpers_keep,
          lambda h, p2, p3: (horizon(h) / 3, horizon(h) * 0.8, horizon(h) - 1e-4))
    anchors = [(29.0, 64.5, -39.0, 158.0, 0.0), (0.0, 0.0, 0.0, 90.0, 0.0), (40.0, -100.0, 50.0, 10.0, 0.0),
               (-60.0, 20.0, 70.0, -30.0, 0.0), (10.0, 10.0, 10.5, 10.2, 0.0), (80.0, 0.0, 80.0, 179.0, 0.0)]
    table(rng, "tpeqd.csv", "+proj=tpeqd +R=1 +lat_1={lat0} +lon_1={lon0} +lat_2={p1} +lon_2={p2}", anchors,
          lambda a, b, c, d, e, lat, lon: True, lambda p1, p2, p3: (1.0, 30.0, 179.0), two_point)

    far = (1.0, 45.0, 90.0, 150.0, 178.0, 178.9)
    near = (1.0, 30.0, 60.0, 85.0, 88.9)
    for name, reach, rings, radius in (("aeqd", 179, far, lambda z: z), ("laea", 179, far, lambda z: 2 * mpmath.sin(z / 2)),
                                       ("stere", 179, far, lambda z: 2 * mpmath.tan(z / 2)), ("gnom", 89, near, mpmath.tan),
                                       ("ortho", 89, near, mpmath.sin)):
        factors_table(rng, name + "_factors.csv", "+proj=%s +R=1 +lat_0={lat0} +lon_0={lon0}" % name, reach, rings, radius)


if __name__ == "__main__":
    main()
