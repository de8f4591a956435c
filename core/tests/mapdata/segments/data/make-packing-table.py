#!/usr/bin/env python3
"""Writes packing.csv: packed geographic points computed independently of the C++ code, in the
same IEEE double arithmetic (no fused multiply-add), rounding with Python's round(), which takes
exact halves to the even neighbour.

Rows (all doubles and words as hexadecimal bit patterns):
  pack,latitude,longitude,word
  arcmin,latitude,longitude,word          (whole arc-minutes, decimal)
  unpack,word,latitude,longitude
  quantize,word,angle,word

Usage: make-packing-table.py > packing.csv
"""
import math
from fractions import Fraction
import random
import struct

PI = math.pi
HALF_PI = PI / 2
TWO_PI = 6.283185307179586
ONE_OVER_TWO_PI = 0.15915494309189535
LAT_MAX = 1073741823
LON_MAX = 2147483647
LAT_STEP = PI / 1073741823.0
LON_STEP = TWO_PI / 2147483647.0
INVALID = 1


def bits(x):
    return struct.unpack('<Q', struct.pack('<d', x))[0]


def hexd(x):
    return '%016x' % bits(x)


def clamp_unit(x):
    return (x if x < 1 else 1.0) if x > 0 else 0.0


def normalize_radians(a):
    # [-pi, pi] stays; anything else loses the nearest whole number of turns of the double 2 pi,
    # exactly (the remainder of two doubles is a double), landing in [-pi, pi).
    if -PI <= a <= PI:
        return a
    turn = Fraction(TWO_PI)
    r = Fraction(a) - math.floor(Fraction(a) / turn + Fraction(1, 2)) * turn
    return float(r) + 0.0


def field(fraction, maximum):
    return round(clamp_unit(fraction) * float(maximum))


def compose(f, e):
    return ((f << 31) | e) << 3


def pack(lat, lon):
    if not (-HALF_PI <= lat <= HALF_PI) or not math.isfinite(lon):
        return INVALID
    lon = normalize_radians(lon)
    return compose(field(lat * (2 * ONE_OVER_TWO_PI) + 0.5, LAT_MAX), field(lon * ONE_OVER_TWO_PI + 0.5, LON_MAX))


def pack_arcmin(lat, lon):
    if lon >= 10800:
        lon = -10800
    return compose(field(float(lat) * 9.259259259259259e-05 + 0.5, LAT_MAX),
                   field(float(lon) * 4.6296296296296294e-05 + 0.5, LON_MAX))


def unpack(w):
    if 1 <= w <= 7:
        return math.nan, math.nan
    return (w >> 34) * LAT_STEP - HALF_PI, ((w >> 3) & LON_MAX) * LON_STEP - PI


def quantize(w, angle):
    n = int(clamp_unit(angle / TWO_PI) * float(LON_MAX))
    if n == 0:
        return w
    k = (2 * n - 1).bit_length()
    m = ((0xFFFFFFFF << k) & 0xFFFFFFFF) & 0x7FFFFFFF
    return w & ((m << 35) | (m << 3) | 7)


def exact_half_longitude(m):
    """A longitude whose field product is exactly m + 0.5, or None."""
    p = (m + 0.5) / LON_MAX
    lon = (p - 0.5) / ONE_OVER_TWO_PI
    for _ in range(64):
        q = clamp_unit(lon * ONE_OVER_TWO_PI + 0.5) * float(LON_MAX)
        if q - math.floor(q) == 0.5:
            return lon
        lon = math.nextafter(lon, math.inf if q < m + 0.5 else -math.inf)
    return None


def exact_half_latitude(m):
    p = (m + 0.5) / LAT_MAX
    lat = (p - 0.5) / (2 * ONE_OVER_TWO_PI)
    for _ in range(64):
        q = clamp_unit(lat * (2 * ONE_OVER_TWO_PI) + 0.5) * float(LAT_MAX)
        if q - math.floor(q) == 0.5:
            return lat
        lat = math.nextafter(lat, math.inf if q < m + 0.5 else -math.inf)
    return None


def main():
    rng = random.Random(20240529)
    rows = []

    def pack_row(lat, lon):
        rows.append('pack,%s,%s,%016x' % (hexd(lat), hexd(lon), pack(lat, lon)))

    special = [0.0, -0.0, HALF_PI, -HALF_PI, PI, -PI, 1.5 * PI, -1.5 * PI, 2 * PI, 3 * PI, -3 * PI, 1e300, -1e300,
               math.nextafter(HALF_PI, 4), math.nextafter(-HALF_PI, -4), math.nextafter(PI, 4),
               math.nextafter(-PI, -4), 5e-324, math.inf, -math.inf, math.nan, 1.0, -1.0, 0.1, 1e-9, 1.4e-9, 1.5e-9]
    for lat in special:
        for lon in special:
            pack_row(lat, lon)

    halves = 0
    for m in [0, 1, 2, 3, 1000, 536870911, 1073741822, 1073741823, 1073741824, 2147483645, 2147483646] + \
            [rng.randrange(0, LON_MAX) for _ in range(150)]:
        lon = exact_half_longitude(m)
        if lon is not None:
            halves += 1
            pack_row(0.0, lon)
            pack_row(rng.uniform(-HALF_PI, HALF_PI), lon)
    for m in [0, 1, 2, 268435455, 536870911, 536870912, 1073741821, 1073741822] + \
            [rng.randrange(0, LAT_MAX) for _ in range(150)]:
        lat = exact_half_latitude(m)
        if lat is not None:
            halves += 1
            pack_row(lat, 0.0)
            pack_row(lat, rng.uniform(-PI, PI))
    assert halves > 200, halves

    for _ in range(800):
        pack_row(rng.uniform(-HALF_PI, HALF_PI), rng.uniform(-4 * PI, 4 * PI))
    for _ in range(200):  # whole degrees and their halves, as files hold them
        pack_row(rng.randrange(-180, 181) * 0.5 * 0.017453292519943295, rng.randrange(-720, 721) * 0.5 * 0.017453292519943295)

    for lat in [-5400, -5399, -1, 0, 1, 5399, 5400, -6000, 6000, -32768, 32767]:
        for lon in [-10800, -10799, -1, 0, 1, 10799, 10800, 10801, -10801, -32768, 32767]:
            rows.append('arcmin,%d,%d,%016x' % (lat, lon, pack_arcmin(lat, lon)))
    for _ in range(400):
        lat, lon = rng.randrange(-5400, 5401), rng.randrange(-10800, 10801)
        rows.append('arcmin,%d,%d,%016x' % (lat, lon, pack_arcmin(lat, lon)))

    words = [0, 1, 2, 3, 4, 5, 6, 7, 8, 0xFFFFFFFFFFFFFFFF, pack(0.0, 0.0), pack(HALF_PI, PI), pack(-HALF_PI, -PI),
             compose(LAT_MAX, LON_MAX), compose(LAT_MAX, LON_MAX) | 7, compose(1 << 29, 1 << 30) | 5]
    words += [rng.getrandbits(64) for _ in range(400)]
    for w in words:
        lat, lon = unpack(w)
        rows.append('unpack,%016x,%s,%s' % (w, hexd(lat), hexd(lon)))

    angles = [0.0, -1.0, math.nan, math.inf, 1e-12, LON_STEP * 0.999, LON_STEP, LON_STEP * 1.001, 2 * LON_STEP,
              3 * LON_STEP, 4 * LON_STEP, 5 * LON_STEP, 8 * LON_STEP, 9 * LON_STEP, 1e-6, 1e-3, 0.1, 1.0, PI, TWO_PI,
              7.0, 1e300]
    for w in [0xFFFFFFFFFFFFFFFF, compose(LAT_MAX, LON_MAX), pack(0.5, 1.0)] + [rng.getrandbits(64) for _ in range(20)]:
        for angle in angles + [rng.uniform(0, 0.01) for _ in range(10)]:
            rows.append('quantize,%016x,%s,%016x' % (w, hexd(angle), quantize(w, angle)))

    print('# Written by make-packing-table.py; see its docstring for the columns.')
    print('\n'.join(rows))


if __name__ == '__main__':
    main()
