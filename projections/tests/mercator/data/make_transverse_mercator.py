#!/usr/bin/python3
# Writes the reference tables of the transverse Mercator tests from independent tools:
#   tm_wgs84.csv     GeographicLib TransverseMercatorProj, exact method, k0 = 1, WGS 84
#   tm_f10.csv       the same on an ellipsoid of flattening 1/10 (the exact method everywhere)
#   tm_sphere.csv    the closed form on the unit sphere, by mpmath at 40 digits (PROJ's spherical
#                    tmerc takes the northing through acos and loses up to 5e-8 next to the equator)
#   tm_proj.csv      PROJ cct +proj=tmerc +ellps=WGS84, eastings below 8000 km
#   gauss_schreiber.csv  the conformal sphere's transverse Mercator by mpmath, and beside it PROJ's
#                    cct pipeline: ellipsoidal Mercator, inverse spherical Mercator, spherical tmerc
# Columns: latitude, longitude (degrees, the exact decimal given to the tool), then x = -northing/a,
# y = easting/a (units of the semimajor axis a), then the point scale k where the tool reports it.
# Run: /usr/bin/python3 make_transverse_mercator.py (needs geographiclib-tools and proj-bin).
import math
import os
import random
import subprocess
from decimal import Decimal, getcontext

import numpy
from mpmath import mp, mpf, asin, asinh, atanh, atan2, sin, cos, sqrt, tan, tanh, pi as mp_pi

getcontext().prec = 30
here = os.path.dirname(os.path.abspath(__file__))
A = 6378137
F_WGS84 = 1 / 298.257223563


def text(x):
    """The shortest decimal of a double, never in exponent form (the tools read 'e' as east)."""
    return numpy.format_float_positional(float(x), unique=True, trim="-")


def run(command, lines):
    out = subprocess.run(command, input="\n".join(lines) + "\n", capture_output=True, text=True, check=True)
    return out.stdout.strip("\n").split("\n")


def random_sphere(rng, count, lon_range=(-180, 180), lat_range=(-90, 90)):
    points = []
    s0, s1 = math.sin(math.radians(lat_range[0])), math.sin(math.radians(lat_range[1]))
    for _ in range(count):
        lat = math.degrees(math.asin(rng.uniform(s0, s1)))
        points.append((lat, rng.uniform(*lon_range)))
    return points


def branch_longitude(f):
    e = math.sqrt(f * (2 - f))
    return (1 - e) * 90


def hard_points(f):
    """Poles, the ±180° meridian, the far side, the central meridian, the equator up to the branch
    point and the stretch just off the equator beyond it, and the neighbourhood of the branch point."""
    L = branch_longitude(f)
    pts = []
    for lat in (90, -90, 89.9999999, -89.9999999, 89.99, -89.99):
        for lon in (0, 30, 45, 90, 135, 180, -45, -90, -180):
            pts.append((lat, lon))
    for lat in range(-85, 90, 10):
        pts += [(lat, 180), (lat, -180), (lat, 179.9999), (lat, -179.9999), (lat, 0), (lat, 90), (lat, -90)]
    for lon in (0, 1e-9, 10, 45, 66, 70, 80, 82, L - 0.01, L - 1e-6, -10, -45, -80, -(L - 1e-6)):
        pts.append((0, lon))
    for lat in (1e-9, -1e-9, 1e-6, -1e-6, 1e-3, -1e-3):
        for lon in (L + 0.01, 85, 90, 100, 135, 170, 179.999, 180):
            pts += [(lat, lon), (lat, -lon)]
    for lat in (1e-12, 1e-9, 1e-6, 1e-4, 1e-2, 0.1):
        for d in (-0.1, -1e-3, -1e-6, -1e-9, 0, 1e-9, 1e-6, 1e-3, 0.1):
            pts += [(lat, L + d), (-lat, -(L + d))]
    return pts


def series_edge_points():
    """Points just inside and outside sin(λ/2)·cos φ = 0.55, where the forward series hands over to
    the exact method."""
    pts = []
    for lat in range(0, 80, 3):
        c = math.cos(math.radians(lat))
        if 0.55 / c >= 1:
            continue
        lon = 2 * math.degrees(math.asin(0.55 / c))
        pts += [(lat, lon * (1 - 1e-9)), (lat, lon * (1 + 1e-9)), (-lat, -lon * (1 - 1e-9))]
    return pts


def inverse_band_points(f):
    """Points whose images lie near |y| = 1.396, where the inverse series hands over to the exact
    method: found by GeographicLib's own inverse."""
    lines = []
    for E in (1.2, 1.3, 1.35, 1.39, 1.3962, 1.3963, 1.45):
        for N in (0, 0.3, 0.7, 1.0, 1.3, 1.5, 1.6, 2.0, 2.6, 3.1):
            lines.append("%s %s" % (text(E * A), text(N * A)))
    out = run(["TransverseMercatorProj", "-k", "1", "-r", "-p", "10", "-e", str(A), "1/%s" % text(1 / f)], lines)
    pts = []
    for row in out:
        lat, lon = (float(v) for v in row.split()[:2])
        pts += [(lat, lon), (-lat, -lon)]
    return pts


def geographiclib_table(name, f, points, comment):
    lines = ["%s %s" % (text(lat), text(lon)) for lat, lon in points]
    flat = "1/%s" % text(1 / f)
    out = run(["TransverseMercatorProj", "-k", "1", "-p", "10", "-e", str(A), flat], lines)
    with open(os.path.join(here, name), "w") as o:
        o.write("# %s\n# TransverseMercatorProj -k 1 -p 10 -e %d %s (exact method, standard domain)\n" % (comment, A, flat))
        o.write("# latitude,longitude,x=-N/a,y=E/a,k\n")
        for line, row in zip(lines, out):
            E, N, _, k = row.split()
            x = -Decimal(N) / A
            y = Decimal(E) / A
            o.write("%s,%s,%s,%s,%s\n" % (*line.split(), "%.20g" % x, "%.20g" % y, k))


def cct_rows(pipeline, points):
    """cct's output line for each point; None where it refuses the point (it answers with a
    "# Record" line and a line of reasons)."""
    lines = ["%s %s 0 0" % (text(lon), text(lat)) for lat, lon in points]
    out = run(["cct", "-d", "15"] + pipeline.split(), lines)
    rows, i = [], 0
    while i < len(out):
        if out[i].startswith("# Record"):
            rows.append(None)
            i += 2
        else:
            rows.append(out[i])
            i += 1
    assert len(rows) == len(points)
    return rows


def cct_table(name, pipeline, points, comment, scale=1, keep=lambda E, N: True):
    rows = cct_rows(pipeline, points)
    with open(os.path.join(here, name), "w") as o:
        o.write("# %s\n# cct -d 15 %s\n# latitude,longitude,x=-N/a,y=E/a\n" % (comment, pipeline))
        for (lat, lon), row in zip(points, rows):
            if row is None:
                continue
            E, N = (Decimal(v) for v in row.split()[:2])
            if abs(E) > 1e30 or not keep(E, N):
                continue
            o.write("%s,%s,%s,%s\n" % (text(lat), text(lon), "%.20g" % (-N / scale), "%.20g" % (E / scale)))


def sphere_table(name, points):
    mp.dps = 40
    with open(os.path.join(here, name), "w") as o:
        o.write("# unit sphere: x = -atan2(sin phi, cos phi cos lambda), y = atanh(cos phi sin lambda), mpmath, 40 digits\n")
        o.write("# latitude,longitude,x=-N/a,y=E/a\n")
        for lat, lon in points:
            phi, lam = mpf(lat) * mp_pi / 180, mpf(lon) * mp_pi / 180
            b = cos(phi) * sin(lam)
            if abs(b) >= 1:
                continue
            northing = atan2(sin(phi), cos(phi) * cos(lam))
            o.write("%s,%s,%s,%s\n" % (text(lat), text(lon), mp.nstr(-northing, 20), mp.nstr(atanh(b), 20)))


def gauss_schreiber_table(name, f, points):
    """The conformal latitude chi by mpmath (40 digits), then the sphere's closed form; beside it
    PROJ's pipeline (ellipsoidal Mercator, inverse spherical Mercator, spherical tmerc), which
    takes the northing through acos and loses up to 5e-8 next to the equator."""
    pipeline = "+proj=pipeline +step +proj=merc +a=1 +rf=%s +step +inv +proj=merc +R=1 +step +proj=tmerc +R=1" % text(1 / f)
    rows = cct_rows(pipeline, points)
    mp.dps = 40
    e = sqrt(mpf(f) * (2 - mpf(f)))
    with open(os.path.join(here, name), "w") as o:
        o.write("# WGS 84: the spherical transverse Mercator of the conformal sphere\n")
        o.write("# x, y: mpmath, 40 digits; xP, yP: cct -d 15 %s\n" % pipeline)
        o.write("# latitude,longitude,x=-N/a,y=E/a,xP,yP\n")
        for (lat, lon), row in zip(points, rows):
            if row is None:
                continue
            phi, lam = mpf(lat) * mp_pi / 180, mpf(lon) * mp_pi / 180
            if abs(phi) == mp_pi / 2:
                chi = phi
            else:
                chi = asin(tanh(asinh(tan(phi)) - e * atanh(e * sin(phi))))
            b = cos(chi) * sin(lam)
            if abs(b) >= 1:
                continue
            northing = atan2(sin(chi), cos(chi) * cos(lam))
            E, N = (Decimal(v) for v in row.split()[:2])
            o.write("%s,%s,%s,%s,%s,%s\n" % (text(lat), text(lon), mp.nstr(-northing, 20), mp.nstr(atanh(b), 20),
                                             "%.20g" % -N, "%.20g" % E))


def main():
    rng = random.Random(20240521)
    wgs = random_sphere(rng, 1200) + random_sphere(rng, 400, (-40, 40)) + random_sphere(rng, 200, (-90, 90), (0, 10))
    wgs += [(lat, lon if lon > 0 else lon - 90) for lat, lon in random_sphere(rng, 300, (-90, 90))]
    wgs += hard_points(F_WGS84) + series_edge_points() + inverse_band_points(F_WGS84)
    geographiclib_table("tm_wgs84.csv", F_WGS84, wgs, "WGS 84, a = 1: the exact transverse Mercator")

    f10 = 0.1
    pts = random_sphere(rng, 500) + hard_points(f10)
    geographiclib_table("tm_f10.csv", f10, pts, "flattening 1/10, a = 1: the exact transverse Mercator")

    sphere = random_sphere(rng, 800) + [(lat, lon) for lat, lon in hard_points(0) if not (lat == 0 and abs(lon) >= 90)]
    sphere_table("tm_sphere.csv", sphere)

    band = random_sphere(rng, 500, (-75, 75))
    cct_table("tm_proj.csv", "+proj=tmerc +ellps=WGS84", band, "WGS 84 by PROJ's own method, eastings below 8000 km",
              scale=A, keep=lambda E, N: abs(E) < 8000000)

    gs = random_sphere(rng, 600) + [(lat, lon) for lat, lon in hard_points(F_WGS84) if not (lat == 0 and abs(lon) >= 90)]
    gauss_schreiber_table("gauss_schreiber.csv", F_WGS84, gs)


if __name__ == "__main__":
    main()
