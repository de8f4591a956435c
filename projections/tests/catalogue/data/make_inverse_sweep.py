#!/usr/bin/python3
"""Forward images from PROJ (Debian's python3-pyproj) of random and hard points for the inverse
sweep: maps whose inverses once missed at their rims or accepted plane points off the map.

Writes one row a line: subject, latitude, longitude (degrees), PROJ's x, y in units of the
sphere's radius or the ellipsoid's semi-major axis. The sweep (OffMapInverseTest.cpp,
InverseSweep.DISABLED_AgainstProj) checks for each row that our forward agrees, that our inverse
of PROJ's image gives the point back, and that plane points about the map that our inverse
accepts are images of what it answers.

Subjects (the key of each row, and the map it stands for):
  aeqd_s   +proj=aeqd +R=1 +lat_0=-90               azimuthal equidistant on the south pole
  lcc      +proj=lcc +R=1 +lat_0=0 +lat_1=30 +lat_2=60
  aea      +proj=aea +R=1 +lat_0=52 +lat_1=89 +lat_2=89.5   Albers with a steep cone
  nsper    +proj=nsper +R=1 +lat_0=90 +h=1e9/R      1e6 km above the north pole, R the WGS 84
           authalic radius (the default sphere)
  gnom_o   +proj=gnom +R=1 +lat_0=40 +lon_0=20
  eqdc     +proj=eqdc +R=1 +lat_0=0 +lat_1=30 +lat_2=60
and the pseudocylindric, lenticular and pseudoconic maps under their PROJ names (eck1 ... poly),
each with PROJ's defaults on the unit sphere but hammer_150, Hammer centred on 150 W, and
eckgr, Hammer with W = 1/4 (Eckert-Greifendorff).
PROJ's conics put every point within 1e-10 rad of a pole on the pole (the apex of lcc), which is
1.7e-8 off the image there: lcc rows that close to a pole are left out.
Points: random over the sphere, then next to the poles, the meridians +-180 and (aeqd, nsper,
gnom) the antipode or the horizon, at gaps from 1e-12 to 1e-2 degrees.

With --sample, the committed sample the suite reads (inverse-sample.csv): for the maps whose
forwards agree with PROJ's to 1e-9 away from the poles (wag4, wag5, times, putp3, putp5 and putp6
use other constants or definitions; PROJ's iterations for moll, eck4 and collg stop 1e-5 short
next to the poles), N random points and points next to the meridians +-180 only.

Usage: make_inverse_sweep.py [--random N] [--seed S] [--sample] OUTPUT
"""
import argparse
import math
import random

from pyproj import Transformer

A, F = 6378137.0, 1 / 298.257223563


def authalic_radius():
    e2 = F * (2 - F)
    e = math.sqrt(e2)
    q = lambda s: (1 - e2) * (s / (1 - e2 * s * s) + math.atanh(e * s) / e)
    return A * math.sqrt(q(1.0) / 2)


SUBJECTS = {
    'aeqd_s': '+proj=aeqd +R=1 +lat_0=-90',
    'lcc': '+proj=lcc +R=1 +lat_0=0 +lat_1=30 +lat_2=60',
    'aea': '+proj=aea +R=1 +lat_0=52 +lat_1=89 +lat_2=89.5',
    'nsper': '+proj=nsper +R=1 +lat_0=90 +h=%.17g' % (1e9 / authalic_radius()),
    'gnom_o': '+proj=gnom +R=1 +lat_0=40 +lon_0=20',
    'eqdc': '+proj=eqdc +R=1 +lat_0=0 +lat_1=30 +lat_2=60',
}
for name in ['eck1', 'eck2', 'eck3', 'eck4', 'eck5', 'eck6', 'wag1', 'wag2', 'putp1', 'putp2', 'putp3', 'putp5', 'putp6',
             'times', 'collg', 'crast', 'kav7', 'eqearth', 'hammer', 'mbtfps', 'mbt_s', 'sinu', 'moll', 'nell', 'poly',
             'aitoff', 'qua_aut', 'wag4', 'wag5']:
    SUBJECTS[name] = '+proj=%s +R=1' % name
SUBJECTS['hammer_150'] = '+proj=hammer +R=1 +lon_0=-150'
SUBJECTS['eckgr'] = '+proj=hammer +R=1 +W=0.25'
SUBJECTS_OF_FAMILIES = set(list(SUBJECTS)[6:])
NOT_SAMPLED = {'wag4', 'wag5', 'times', 'putp3', 'putp5', 'putp6'}


def sample_points(rng, count):
    out = [(math.degrees(math.asin(rng.uniform(-1, 1))), rng.uniform(-180, 180)) for _ in range(count)]
    for gap in [1e-9, 1e-7, 1e-3]:
        for _ in range(4):
            lat = rng.uniform(-80, 80)
            out += [(lat, 180 - gap), (lat, -180 + gap)]
    return out


def points(key, rng, count):
    out = []
    for _ in range(count):
        out.append((math.degrees(math.asin(rng.uniform(-1, 1))), rng.uniform(-180, 180)))
    gaps = [1e-12, 1e-9, 1e-7, 1e-6, 1e-3, 1e-2]
    for gap in gaps:
        for i in range(73):
            lon = -180 + 5 * i
            out += [(90 - gap, lon), (-90 + gap, lon)]
            lat = rng.uniform(-90, 90)
            out += [(lat, 180 - gap), (lat, -180 + gap)]
    if key == 'aeqd_s':
        out += [(90 - g, rng.uniform(-180, 180)) for g in gaps for _ in range(40)]
    if key == 'nsper':
        horizon = math.degrees(math.asin(1 / (1 + 1e9 / authalic_radius())))
        out += [(horizon + g, rng.uniform(-180, 180)) for g in gaps for _ in range(40)]
    if key == 'gnom_o':
        # next to the horizon, 90 degrees from (40, 20): points (lat, lon) with cos z small
        for g in gaps:
            for _ in range(40):
                b = rng.uniform(-math.pi, math.pi)
                z = math.radians(90 - g)
                p0, l0 = math.radians(40), math.radians(20)
                lat = math.asin(math.sin(p0) * math.cos(z) + math.cos(p0) * math.sin(z) * math.cos(b))
                lon = l0 + math.atan2(math.sin(b) * math.sin(z) * math.cos(p0), math.cos(z) - math.sin(p0) * math.sin(lat))
                out.append((math.degrees(lat), (math.degrees(lon) + 180) % 360 - 180))
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--random', type=int, default=5000)
    parser.add_argument('--seed', type=int, default=57)
    parser.add_argument('--sample', action='store_true')
    parser.add_argument('output')
    args = parser.parse_args()
    rng = random.Random(args.seed)
    rows = 0
    with open(args.output, 'w') as f:
        f.write('# subject, latitude, longitude (degrees), x, y from PROJ\n')
        for key, definition in SUBJECTS.items():
            if args.sample and (key in NOT_SAMPLED or key not in SUBJECTS_OF_FAMILIES):
                continue
            t = Transformer.from_crs('+proj=longlat +R=1', definition)
            for lat, lon in (sample_points(rng, args.random) if args.sample else points(key, rng, args.random)):
                if key == 'lcc' and 90 - abs(lat) < 1e-8:
                    continue
                x, y = t.transform(lon, lat, errcheck=False)
                if not (math.isfinite(x) and math.isfinite(y)):
                    continue
                f.write('%s,%.17g,%.17g,%.17g,%.17g\n' % (key, lat, lon, x, y))
                rows += 1
    print('%d rows' % rows)


if __name__ == '__main__':
    main()
