#!/usr/bin/python3
# Writes the high-precision reference table of the small-circle tetrahedral net next to the North
# Pole, the centre of the central face, with mpmath at 40 digits:
#   small_circle_pole_mp.csv  latitude, longitude (radians, the doubles used), x, y: points at
#                     distances from 1e-15 to 0.05 rad from the pole on meridians spread round it,
#                     and random points of the central face within 0.3 rad of the pole.
# The map is evaluated by its published construction (the turn into the face frame, the fold into
# one half-third about the face centre, the slice about Q, the pole of the edge's great circle),
# the slice's radicand (pi/3 - 2m - sin j e) / (pi/6) at 40 digits where the program takes its
# series next to the pole. It also prints the series' coefficients (radicand / delta^2 in powers
# of delta, delta the slice's distance from the face centre), as the program holds them.
# Arguments: none. Rows are rounded to 17 significant digits.
import random
from pathlib import Path

import mpmath as mp

mp.mp.dps = 40
OUT = Path(__file__).resolve().parent
random.seed(11602)
pi = mp.pi
HALF_ROOT3 = mp.sqrt(3) / 2
RATIO = mp.sin(5 * pi / 12) / mp.sin(pi / 12)
HALF_EDGE = mp.acos(mp.mpf(-1) / 3) / 2
VERTEX_LATITUDE = mp.asin(mp.mpf(-1) / 3)
EDGE_MID_LATITUDE = mp.asin(-1 / mp.sqrt(3))
CENTRE_FROM_Q = mp.asin(1 / mp.sqrt(3))
SCALE = mp.mpf(0.777560150778107)  # the program's constant, sqrt(pi / (3 sqrt 3)) to 15 digits


def g17(v):
    return "%.17g" % float(v)


def inverse(a, b):
    """Distance and azimuth (clockwise from north) from a to b on the unit sphere."""
    (p1, l1), (p2, l2) = a, b
    dl = l2 - l1
    x = mp.cos(p1) * mp.sin(p2) - mp.sin(p1) * mp.cos(p2) * mp.cos(dl)
    y = mp.sin(dl) * mp.cos(p2)
    z = mp.sin(p1) * mp.sin(p2) + mp.cos(p1) * mp.cos(p2) * mp.cos(dl)
    return mp.atan2(mp.hypot(x, y), z), mp.atan2(y, x)


def destination(a, distance, azimuth):
    p1, l1 = a
    p2 = mp.asin(mp.sin(p1) * mp.cos(distance) + mp.cos(p1) * mp.sin(distance) * mp.cos(azimuth))
    l2 = l1 + mp.atan2(mp.sin(azimuth) * mp.sin(distance) * mp.cos(p1), mp.cos(distance) - mp.sin(p1) * mp.sin(p2))
    return p2, l2


def radicand(j):
    k = mp.asin(mp.sin(j) / HALF_ROOT3)
    m = mp.atan(mp.sin((k - j) / 2) / (mp.sin((j + k) / 2) * mp.tan(pi / 12)))
    r = mp.atan(mp.tan((k - j) / 2) * RATIO)
    e = HALF_EDGE - 2 * r
    return (pi / 3 - 2 * m - mp.sin(j) * e) / (pi / 6), e


def forward(phi, lam):
    """The small-circle net of a point of the central face."""
    phi, lam = mp.mpf(phi), mp.mpf(lam)
    turn = -pi / 2 - VERTEX_LATITUDE
    ux, uy, uz = mp.cos(phi) * mp.sin(lam), -mp.cos(phi) * mp.cos(lam), mp.sin(phi)
    ry = uy * mp.cos(turn) + uz * mp.sin(turn)
    rz = -uy * mp.sin(turn) + uz * mp.cos(turn)
    s = (mp.asin(rz), mp.atan2(ux, -ry))
    assert abs(s[1]) < pi / 3
    centre = (-VERTEX_LATITUDE, mp.mpf(0))
    z, alpha = inverse(centre, s)
    fold = 0
    if -2 * pi / 3 < alpha <= 2 * pi / 3:
        if alpha < 0:
            alpha, fold = alpha + 4 * pi / 3, 2
        else:
            alpha, fold = alpha - 4 * pi / 3, 4
        s = destination(centre, z, alpha)
    if s[1] > 0:
        s, fold = (s[0], -s[1]), fold + 1
    d, a = inverse((pi / 2 + EDGE_MID_LATITUDE, mp.mpf(0)), s)
    rad, e = radicand(pi / 2 - d)
    dd = mp.sqrt(max(rad, 0))
    w = a + pi
    while w >= 2 * pi:
        w -= 2 * pi
    while w <= -2 * pi:
        w += 2 * pi
    l = max(e - w, 0)
    share = 0 if w + l == 0 else l / (w + l)
    x, y = -2 * HALF_ROOT3 * dd * (1 - share), -dd
    if fold % 2 == 1:
        x = -x
    if fold in (2, 3):
        x, y = -x / 2 + HALF_ROOT3 * y, -HALF_ROOT3 * x - y / 2
    elif fold in (4, 5):
        x, y = -x / 2 - HALF_ROOT3 * y, HALF_ROOT3 * x - y / 2
    return SCALE * x, SCALE * y


def rows():
    points = []
    for distance in [1e-15, 3e-15, 1e-13, 1e-11, 1e-9, 1e-7, 1e-5, 1e-3, 0.005, 0.0099, 0.0101, 0.02, 0.05]:
        for i in range(12):
            lam = -pi + (i + 0.37) * (2 * pi / 12)
            points.append((float(pi / 2 - distance), float(lam)))
    for _ in range(120):
        points.append((float(pi / 2 - random.uniform(0, 0.3)), random.uniform(-float(pi), float(pi))))
    out = ["latitude,longitude,x,y"]
    for phi, lam in points:
        x, y = forward(phi, lam)
        out.append(",".join([g17(phi), g17(lam), g17(x), g17(y)]))
    return out


def main():
    series = mp.taylor(lambda delta: radicand(pi / 2 - CENTRE_FROM_Q - delta)[0], 0, 17)
    print("radicand / delta^2 =", ", ".join("%.17g" % float(c) for c in series[2:]))
    (OUT / "small_circle_pole_mp.csv").write_text("\n".join(rows()) + "\n")


if __name__ == "__main__":
    main()
