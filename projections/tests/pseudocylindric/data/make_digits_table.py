#!/usr/bin/python3
"""The Times, Eckert IV, Wagner IV and V, Putniņš P2, P3, P5, P6 and P6´, Hatano, Nell and
McBryde-Thomas II at 50 digits (python3-mpmath), from
their definitions with the published constants our maps use, for digits.csv: key, latitude,
longitude (degrees), x, y on the unit sphere, each rounded once.

  times  t = tan(phi/2), x = lambda (0.74482 - 0.34588 sin^2(pi t / 4)), y = (1 + sqrt 2 / 2) t
         (Gall's ordinate, whose factor is often printed rounded as 1.70711)
  eck4   theta + sin theta cos theta + 2 sin theta = (2 + pi/2) sin phi,
         x = 2 lambda (1 + cos theta) / sqrt(pi (4 + pi)), y = 2 sqrt(pi / (4 + pi)) sin theta
  wag4   2 theta + sin 2 theta = d sin phi, d = (3 sqrt 3 + 4 pi) / 6, x = A lambda cos theta,
         y = B sin theta, B = 1.56548 and A = 4 / (d B) (equal-area)
  wag5   2 theta + sin 2 theta = 3.00896 sin(0.8855 phi), x = 0.90977 lambda cos theta,
         y = 1.65014 sin theta
  putp2  theta + sin theta (cos theta - 1) = ((4 pi - 3 sqrt 3) / 12) sin phi,
         x = 1.8949 lambda (cos theta - 1/2), y = 1.71848 sin theta
  putp3  x = s lambda (1 - 4 phi^2 / pi^2), y = s phi, s = sqrt(3 / pi) (the map's area that of
         the globe)
  putp5  x = 1.01346 lambda (2 - sqrt(1 + 12 phi^2 / pi^2)), y = 1.01346 phi
  putp6  (4 - h) p - asinh p = 2.14714 sin|phi|, h = sqrt(p^2 + 1), x = 1.01346 lambda (2 - h),
         y = 0.9191005 p sign(phi) (the factors make it equal-area with 2.14714, which is
         2 sqrt 3 - asinh(sqrt 3) = 2.1471437 rounded: at the pole the root lies 0.0021 below
         sqrt 3, where the map's own definition puts the pole itself)
  putp6p the same with 6 - h, 5.61125, x = 0.44329 lambda (3 - h), y = 0.804049 p sign(phi)
         (within 0.074 degrees of the poles no root lies below sqrt 3: p = sqrt 3 there, the
         pole line)
  hatano 2 theta + sin 2 theta = K sin phi, x = 0.85 lambda cos theta, y = M sin theta; north
         K = 2.67595, M = 1.75859, south K = 2.43763, M = 1.93052
  nell   theta + sin theta = 2 sin phi, x = lambda (1 + cos theta) / 2, y = theta
  mbt_fps 0.45503 sin(d b) + sin b = 1.41546 sin phi (the root below the left side's maximum),
         d = 0.732552432440352, x = 0.22248 lambda (1 + 3 cos b / cos(d b)), y = 1.444946 sin(d b)

The roots are found by bisection-safe solves on their brackets at 60 digits (next to the double
roots at P2's and P6's poles they keep some 25).

What the peers do (printed by the script with --peers: PROJ 9.1.1's proj tool (proj-bin), its
largest distance from these values over the table): times 3.2e-6 (y's factor rounded to 1.70711),
wag4 2.5e-6 (A and B rounded to 0.86310 and 1.56548), wag5 0.26 (another definition), putp2
7.7e-7 (its constants), putp3 0.56 (s = sqrt(2 / pi) = 0.79788456, for P3´ too), putp5 7.3e-9
(12 / pi^2 rounded to 1.2158542), putp6 6.0e-3 (b = 2.1471437 and y's factor 0.91910). d3-geo-projection has The Times
and Wagner IV (make_d3_sweep.mjs in the catalogue's tests): its Times' y factor is 1.70711, its
Wagner IV's A 9e-7 off ours.

Points: random ones uniform over the sphere, then the poles and 1e-12 to 1e-3 degrees from them,
the meridians +-180, the equator and 1e-7 degrees from it; Putniņš P2, P6 and P6´, Hatano, Nell
and McBryde-Thomas II (solved by one or two Newton steps from fits) another 1000 random points
each.

Usage: make_digits_table.py [--peers]   (writes digits.csv next to it)
"""
import math
import os
import random
import sys

import mpmath as mp

mp.mp.dps = 60
PI = mp.pi
here = os.path.dirname(os.path.abspath(__file__))


def solve(f, lo, hi):
    """The root of the increasing f on [lo, hi] (f(lo) <= 0 <= f(hi)) by bisection to 1e-55."""
    flo = f(lo)
    if flo >= 0:
        return lo
    if f(hi) <= 0:
        return hi
    for _ in range(400):
        mid = (lo + hi) / 2
        if f(mid) < 0:
            lo = mid
        else:
            hi = mid
        if hi - lo < mp.mpf('1e-55'):
            break
    return (lo + hi) / 2


def times(phi, lam):
    t = mp.tan(phi / 2)
    return lam * (mp.mpf('0.74482') - mp.mpf('0.34588') * mp.sin(PI * t / 4) ** 2), (1 + mp.sqrt(2) / 2) * t


def eck4(phi, lam):
    target = (2 + PI / 2) * abs(mp.sin(phi))
    theta = solve(lambda th: th + mp.sin(th) * mp.cos(th) + 2 * mp.sin(th) - target, 0, PI / 2) * mp.sign(phi)
    return 2 * lam * (1 + mp.cos(theta)) / mp.sqrt(PI * (4 + PI)), 2 * mp.sqrt(PI / (4 + PI)) * mp.sin(theta)


def wagner(target, a, b, lam):
    theta = solve(lambda th: 2 * th + mp.sin(2 * th) - abs(target), 0, PI / 2)
    theta = mp.sign(target) * theta
    return a * lam * mp.cos(theta), b * mp.sin(theta)


def wag4(phi, lam):
    d = (3 * mp.sqrt(3) + 4 * PI) / 6
    b = mp.mpf('1.56548')
    return wagner(d * mp.sin(phi), 4 / (d * b), b, lam)


def wag5(phi, lam):
    return wagner(mp.mpf('3.00896') * mp.sin(mp.mpf('0.8855') * phi), mp.mpf('0.90977'), mp.mpf('1.65014'), lam)


def putp2(phi, lam):
    target = (4 * PI - 3 * mp.sqrt(3)) / 12 * abs(mp.sin(phi))
    theta = solve(lambda th: th + mp.sin(th) * (mp.cos(th) - 1) - target, 0, PI / 3)
    theta = mp.sign(phi) * theta
    return mp.mpf('1.8949') * lam * (mp.cos(theta) - mp.mpf(0.5)), mp.mpf('1.71848') * mp.sin(theta)


def putp3(phi, lam):
    s = mp.sqrt(3 / PI)
    return s * lam * (1 - 4 * phi * phi / PI ** 2), s * phi


def putp5(phi, lam):
    c = mp.mpf('1.01346')
    return c * lam * (2 - mp.sqrt(1 + 12 * phi * phi / PI ** 2)), c * phi


def putp6(phi, lam):
    target = mp.mpf('2.14714') * abs(mp.sin(phi))
    p = solve(lambda q: (4 - mp.sqrt(q * q + 1)) * q - mp.asinh(q) - target, 0, mp.sqrt(3))
    return mp.mpf('1.01346') * lam * (2 - mp.sqrt(p * p + 1)), mp.mpf('0.9191005') * p * mp.sign(phi)


def hatano(phi, lam):
    k, m = (mp.mpf('2.67595'), mp.mpf('1.75859')) if phi >= 0 else (mp.mpf('2.43763'), mp.mpf('1.93052'))
    theta = solve(lambda th: 2 * th + mp.sin(2 * th) - k * abs(mp.sin(phi)), 0, PI / 2) * mp.sign(phi)
    return mp.mpf('0.85') * lam * mp.cos(theta), m * mp.sin(theta)


def nell(phi, lam):
    theta = solve(lambda th: th + mp.sin(th) - 2 * abs(mp.sin(phi)), 0, PI / 2) * mp.sign(phi)
    return lam * (1 + mp.cos(theta)) / 2, theta


MBT_D = mp.mpf('0.732552432440352')
# The left side of McBryde-Thomas II's equation rises up to b = 1.6818, beyond the pole's root.
MBT_TOP = mp.findroot(lambda b: MBT_D * mp.mpf('0.45503') * mp.cos(MBT_D * b) + mp.cos(b), 1.68)


def mbt_fps(phi, lam):
    b = solve(lambda v: mp.mpf('0.45503') * mp.sin(MBT_D * v) + mp.sin(v) - mp.mpf('1.41546') * abs(mp.sin(phi)), 0, MBT_TOP)
    b *= mp.sign(phi)
    return mp.mpf('0.22248') * lam * (1 + 3 * mp.cos(b) / mp.cos(MBT_D * b)), mp.mpf('1.444946') * mp.sin(MBT_D * b)


def putp6p(phi, lam):
    target = mp.mpf('5.61125') * abs(mp.sin(phi))
    p = solve(lambda q: (6 - mp.sqrt(q * q + 1)) * q - mp.asinh(q) - target, 0, mp.sqrt(3))
    return mp.mpf('0.44329') * lam * (3 - mp.sqrt(p * p + 1)), mp.mpf('0.804049') * p * mp.sign(phi)


MAPS = {'times': times, 'eck4': eck4, 'wag4': wag4, 'wag5': wag5, 'putp2': putp2, 'putp3': putp3, 'putp5': putp5, 'putp6': putp6,
        'hatano': hatano, 'nell': nell, 'mbt_fps': mbt_fps, 'putp6p': putp6p}
# Maps that take another 1000 random points of their own besides the shared ones.
MORE = ('hatano', 'nell', 'mbt_fps', 'putp2', 'putp6', 'putp6p')


def points(rng):
    out = [(math.degrees(math.asin(rng.uniform(-1, 1))), rng.uniform(-180, 180)) for _ in range(150)]
    for gap in [0.0, 1e-12, 1e-9, 1e-7, 1e-5, 1e-3]:
        for lon in [0.0, 1e-9, 37.5, -120.25, 179.999999, 180.0, -180.0]:
            out += [(90 - gap, lon), (-90 + gap, lon)]
    for lat in [0.0, 1e-7, -1e-7, 33.3, -61.7]:
        out += [(lat, 180.0), (lat, -180.0), (lat, 97.1)]
    return out


def main():
    rng = random.Random(95)
    pts = points(rng)
    rows = []
    more = [(math.degrees(math.asin(rng.uniform(-1, 1))), rng.uniform(-180, 180)) for _ in range(1000)]
    for key, f in MAPS.items():
        for lat, lon in pts + (more if key in MORE else []):
            x, y = f(mp.mpf(lat) * PI / 180, mp.mpf(lon) * PI / 180)
            rows.append('%s,%r,%r,%r,%r' % (key, lat, lon, float(x), float(y)))
    with open(os.path.join(here, 'digits.csv'), 'w') as out:
        out.write('# key, latitude, longitude (degrees), x, y at 50 digits; make_digits_table.py\n')
        out.write('\n'.join(rows) + '\n')
    print('%d rows' % len(rows))
    if '--peers' in sys.argv:
        import subprocess
        for key, f in MAPS.items():
            answer = subprocess.run(['proj', '-f', '%.17g', '+proj=%s' % key, '+R=1'], capture_output=True, text=True, check=True,
                                    input=''.join('%r %r\n' % (lon, lat) for lat, lon in pts)).stdout.split('\n')
            worst = 0
            for (lat, lon), line in zip(pts, answer):
                try:
                    x, y = (float(v) for v in line.split()[:2])
                except ValueError:
                    continue
                if not (math.isfinite(x) and math.isfinite(y)):
                    continue
                X, Y = f(mp.mpf(lat) * PI / 180, mp.mpf(lon) * PI / 180)
                worst = max(worst, float(mp.hypot(X - x, Y - y)))
            print('PROJ %-6s worst %.3g' % (key, worst))


main()
