#!/usr/bin/python3
# Writes geodesic problems with their solutions by an independent solver (Debian's
# python3-geographiclib) for the sphere, f = 1/1000, WGS 84 and f = 1/150, all with a = 6378137 m:
# random pairs and starts, and the hard cases (near-antipodal pairs, points next to the equator,
# equatorial pairs past the antipodal limit, meridional pairs, ends at a pole, millimetre and
# nanodegree lines at every latitude, lines of a few metres, starts at a vertex and just off the
# equator, distances of several turns).
#
#   make_sweep.py                  writes sweep-sample.csv here: the fixed sample the tests read
#   make_sweep.py --full DIR       writes DIR/sweep-full.csv: the whole set (at least 100,000
#                                  random pairs and 100,000 random starts per ellipsoid)
#
# Rows (angles in degrees, distances in metres):
#   I,kind,f,lat1,lon1,lat2,lon2,s12,azi1,azi2,m12   inverse problem and its solution; m12 is the
#                                                     reduced length (how far the end moves per
#                                                     radian of initial azimuth)
#   D,kind,f,lat1,lon1,azi1,s12,lat2,lon2         direct problem and its solution
# A direct row that starts at a pole has lon1 = 0, where the solver's azimuth names the meridian
# lon1 + 180 - azi1 (north pole) or lon1 + azi1 (south pole).
import math
import os
import random
import sys

from geographiclib.geodesic import Geodesic

A = 6378137.0
DEG = math.degrees(1.0)


def representable(f):
    """The flattening nearest f whose pair (e, b) = (sqrt(f (2 - f)), 1 - f) has e² + b² = 1 in
    doubles, so that the tests' moduli hold b = 1 - f exactly (otherwise b moves by an ulp, and
    with it every distance by up to 1e-16 of itself)."""
    for steps in range(1000):
        for direction in (1, 0):
            g = f
            for _ in range(steps):
                g = math.nextafter(g, direction)
            e, b = math.sqrt(g * (2 - g)), 1 - g
            if e * e + b * b == 1.0:
                return g
    raise ValueError(f)


ELLIPSOIDS = [0.0] + [representable(f) for f in (1 / 1000, 1 / 298.257223563, 1 / 150)]


def random_point(rng):
    return math.degrees(math.asin(rng.uniform(-1, 1))), rng.uniform(-180, 180)


def wrap(lon):
    return math.remainder(lon, 360.0)


class Writer:
    def __init__(self, path):
        self.out = open(path, "w")
        self.out.write("# Written by make_sweep.py; see there for the columns.\n")
        self.count = 0

    def inverse(self, g, f, kind, lat1, lon1, lat2, lon2):
        r = g.Inverse(lat1, lon1, lat2, lon2, Geodesic.STANDARD | Geodesic.REDUCEDLENGTH)
        self.out.write("I,%s,%r,%r,%r,%r,%r,%r,%r,%r,%r\n" % (kind, f, lat1, lon1, lat2, lon2, r["s12"], r["azi1"], r["azi2"], r["m12"]))
        self.count += 1

    def direct(self, g, f, kind, lat1, lon1, azi1, s12):
        r = g.Direct(lat1, lon1, azi1, s12)
        self.out.write("D,%s,%r,%r,%r,%r,%r,%r,%r\n" % (kind, f, lat1, lon1, azi1, s12, r["lat2"], r["lon2"]))
        self.count += 1


def write_set(w, rng, scale, randoms):
    """scale multiplies the number of hard cases; randoms is the number of random pairs (and of
    random direct problems) per ellipsoid."""
    for f in ELLIPSOIDS:
        g = Geodesic(A, f)
        n = lambda k: max(1, int(k * scale))
        for _ in range(randoms):
            lat1, lon1 = random_point(rng)
            lat2, lon2 = random_point(rng)
            w.inverse(g, f, "random", lat1, lon1, lat2, lon2)
        for _ in range(randoms):
            lat1, lon1 = random_point(rng)
            w.direct(g, f, "random", lat1, lon1, rng.uniform(-180, 180), rng.uniform(0, 2.1e7))

        # Near-antipodal: the end within small steps of the start's antipode, down to longitude
        # differences within 1e-9 rad of half a turn.
        steps = [0, 1e-10, 1e-8, 1e-6, 1e-4, 1e-2, 0.1, 0.5, 1, 2, 5]
        lonsteps = [0, 1e-9 * DEG, 1e-7, 1e-5, 1e-3, 1e-2, 0.1, 0.5, 1, 2, 5]
        lats = [0, 1e-10, 1e-6, 0.5, 5, 10, 30, 45, 60, 80, 89, 89.999]
        for _ in range(n(6000)):
            lat1 = rng.choice(lats) if rng.random() < 0.5 else rng.uniform(0, 90)
            lat1 *= rng.choice([-1, 1])
            lat2 = -lat1 + rng.choice(steps) * rng.choice([-1, 1])
            lat2 = max(-90.0, min(90.0, lat2))
            lon1 = rng.uniform(-180, 180)
            lon2 = wrap(lon1 + 180 - rng.choice(lonsteps) * rng.choice([-1, 1]))
            w.inverse(g, f, "antipodal", lat1, lon1, lat2, lon2)
        # Points within 1e-10 degree of the equator, with any point 1 to 179.999999 degrees away.
        for _ in range(n(3000)):
            lat1 = rng.choice([0.0, 1e-10, -1e-10, 1e-12, -1e-12, 5e-11])
            lon1 = rng.uniform(-180, 180)
            r = rng.random()
            dlon = 180 - 10 ** rng.uniform(-6, 0) if r < 0.4 else rng.uniform(1, 179.999999)
            dlon *= rng.choice([-1, 1])
            lat2 = rng.choice([0.0, 1e-10, -1e-10, rng.uniform(-1, 1), rng.uniform(-90, 90)])
            w.inverse(g, f, "equator", lat1, lon1, lat2, wrap(lon1 + dlon))
        # Equatorial pairs past the antipodal limit (1 - f) 180 and just before it.
        for _ in range(n(1500)):
            lon1 = rng.uniform(-180, 180)
            lo = (1 - f) * 180 - 0.01
            dlon = rng.uniform(lo, 180) * rng.choice([-1, 1])
            lat1, lat2 = 0.0, rng.choice([0.0, 0.0, 1e-10, -1e-10])
            w.inverse(g, f, "past-limit", lat1, lon1, lat2, wrap(lon1 + dlon))
        # Meridional pairs: the same or the opposite meridian.
        for _ in range(n(1500)):
            lat1, lon1 = random_point(rng)
            lat2 = rng.choice([random_point(rng)[0], -lat1, -lat1 + 1e-9, lat1 + 1e-9])
            lon2 = wrap(lon1 + rng.choice([0, 180, -180]))
            w.inverse(g, f, "meridional", lat1, lon1, lat2, lon2)
        # Either end (or both) at a pole.
        for _ in range(n(1500)):
            lat1, lon1 = random_point(rng)
            lat2, lon2 = random_point(rng)
            r = rng.random()
            if r < 0.4:
                lat1 = rng.choice([90.0, -90.0])
            elif r < 0.8:
                lat2 = rng.choice([90.0, -90.0])
            else:
                lat1, lat2 = rng.choice([90.0, -90.0]), rng.choice([90.0, -90.0])
            w.inverse(g, f, "pole", lat1, lon1, lat2, lon2)
        # Millimetre and nanodegree lines at every latitude up to 89.9 degrees.
        for i in range(n(900)):
            lat1 = round(i * 0.1, 1) if scale >= 1 else rng.uniform(0, 89.9)
            lat1 *= rng.choice([-1, 1])
            lon1 = rng.uniform(-180, 180)
            azi = rng.choice([0.0, 90.0, -90.0, 180.0, 45.0, rng.uniform(-180, 180)])
            r = g.Direct(lat1, lon1, azi, 1e-3)
            w.inverse(g, f, "millimetre", lat1, lon1, r["lat2"], r["lon2"])
            d = rng.choice([(1e-9, 0.0), (0.0, 1e-9), (1e-9, 1e-9), (-1e-9, 1e-9)])
            lat2 = max(-90.0, min(90.0, lat1 + d[0]))
            w.inverse(g, f, "nanodegree", lat1, lon1, lat2, wrap(lon1 + d[1]))
        # Lines of a few metres to a hundred kilometres.
        for _ in range(n(800)):
            lat1, lon1 = random_point(rng)
            s = rng.choice([1.0, 2.0, 5.0, 10.0, 100.0, 1e3, 1e4, 1e5]) * rng.uniform(1, 2)
            r = g.Direct(lat1, lon1, rng.uniform(-180, 180), s)
            w.inverse(g, f, "short", lat1, lon1, r["lat2"], r["lon2"])
        # The pairs that failed before.
        for lat1, lon1, lat2, lon2 in [(80, 37.5, -80, 217.5), (0, 10, 0, -170), (1e-10, 0, -1e-10, 179.5),
                                       (-1e-10, 0, 1e-10, 179.7), (1e-10, 0, -1e-10, 179.9), (0, 0, 0, 179.5),
                                       (30, 0, -30, 180), (10, 0, -10.5, 179.5), (0.5, 0, -0.4, 179.8)]:
            w.inverse(g, f, "listed", float(lat1), float(lon1), float(lat2), float(lon2))

        # Direct problems from a vertex (azimuth exactly ±90 off the equator).
        for _ in range(n(1500)):
            lat1 = rng.uniform(-89.9, 89.9)
            s = rng.choice([1e-3, 1.0, 1e3, 1e6, rng.uniform(0, 4e7)])
            w.direct(g, f, "vertex", lat1, rng.uniform(-180, 180), rng.choice([90.0, -90.0]), s)
        # Starts on or just off the equator, heading nearly along it.
        for _ in range(n(1500)):
            lat1 = rng.choice([0.0, 1e-10, -1e-10, 1e-6, -1e-6])
            azi = rng.choice([90.0, -90.0, 89.999999, 90.000001, 89.9, 45.0, 0.0, rng.uniform(-180, 180)])
            s = rng.choice([1e-3, 1.0, 1e3, 1e6, rng.uniform(0, 4e7)])
            w.direct(g, f, "off-equator", lat1, rng.uniform(-180, 180), azi, s)
        # Distances beyond half the circumference, up to a little over a whole turn. (Further on,
        # the arc of the line needs more digits than a double has: at three turns one rounding
        # of it is 11 nm, and the reference rounds several times.)
        for _ in range(n(1500)):
            lat1, lon1 = random_point(rng)
            w.direct(g, f, "long", lat1, lon1, rng.uniform(-180, 180), rng.uniform(2.0e7, 4.2e7))
        # Short steps near a pole, and starts at a pole.
        for _ in range(n(1000)):
            lat1 = rng.uniform(89.9, 90) * rng.choice([-1, 1])
            w.direct(g, f, "near-pole", lat1, rng.uniform(-180, 180), rng.uniform(-180, 180), rng.choice([1e-3, 1.0, 1e4, rng.uniform(0, 2e7)]))
        for _ in range(n(500)):
            w.direct(g, f, "pole-start", rng.choice([90.0, -90.0]), 0.0, rng.uniform(-180, 180), rng.uniform(0, 4.2e7))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    if len(sys.argv) == 3 and sys.argv[1] == "--full":
        os.makedirs(sys.argv[2], exist_ok=True)
        path = os.path.join(sys.argv[2], "sweep-full.csv")
        w = Writer(path)
        write_set(w, random.Random(20240613), 1.0, 100000)
    elif len(sys.argv) == 1:
        path = os.path.join(here, "sweep-sample.csv")
        w = Writer(path)
        write_set(w, random.Random(7), 0.02, 300)
    else:
        sys.exit("usage: make_sweep.py [--full DIR]")
    w.out.close()
    print("%d problems written to %s" % (w.count, path))


if __name__ == "__main__":
    main()
