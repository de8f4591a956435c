#!/usr/bin/python3
# Writes the high-precision reference tables of the square conformal maps (Adams hemisphere,
# world I and II, Peirce quincuncial, Guyou) with mpmath at 40 digits, from their published
# formulas as they stand: the integral of the first kind F(amplitude | m = 1/2) of the amplitudes
# asin sqrt(l m + 1 - sqrt(1 - l^2) sqrt(1 - m^2)) and the like, whose cancellations 40 digits
# absorb. Every row: latitude, longitude (degrees, the very decimals used), then x and y rounded to
# 17 significant digits; the formulas are evaluated at the doubles that the tests hand the maps
# (degrees times the double pi/180), so that next to a corner, where the map spreads the input's
# last bit over 1e-8, both sides see the same point. Points: 2000 uniform random over each map's domain and the hard ones
# (the poles at many longitudes, the meridians 0, +-45, +-90, +-135, +-180, the equator, and points
# within 1e-9 degrees of them).
#   adams_hemi_mp.csv adams_ws1_mp.csv adams_ws2_mp.csv peirce_q_mp.csv guyou_mp.csv
import random
from pathlib import Path

import mpmath as mp

mp.mp.dps = 40
OUT = Path(__file__).resolve().parent
DEGREE = 0.017453292519943295
random.seed(4545)

q = mp.sqrt(mp.mpf(1) / 2)
K = mp.ellipk(mp.mpf(1) / 2)


def F(a):
    return mp.ellipf(a, mp.mpf(1) / 2)


def sgn(v):
    return -1 if v < 0 else 1


def clamp(lo, x, hi):
    return lo if x < lo else hi if x > hi else x


def usqrt(x):
    return mp.sqrt(clamp(0, x, 1))


def wrap(lam):
    while lam > mp.pi:
        lam -= 2 * mp.pi
    while lam < -mp.pi:
        lam += 2 * mp.pi
    return lam


def adams_hemi(phi, lam):
    lam = wrap(lam)
    sphi, cphi = mp.sin(phi), mp.cos(phi)
    e = clamp(-1, mp.sin(lam) * cphi, 1)
    f = usqrt(1 - e * e)
    l = usqrt(e * sphi + 1 - f * cphi)
    m = usqrt(1 - e * sphi - f * cphi)
    a = sgn(e + sphi) * mp.asin(l)
    b = sgn(sphi - e) * mp.asin(m)
    return (F(a) - F(b)) * q, (F(b) + F(a)) * q


def adams_ws1(phi, lam):
    lam = wrap(lam)
    if abs(phi) == mp.pi / 2:
        return mp.mpf(0), 2 * sgn(phi) * K
    e = mp.sin(lam / 2)
    t = mp.tan(phi / 2)
    g = mp.sqrt(1 - t * t)
    l = clamp(-1, (g * e - t) * q, 1)
    m = clamp(-1, (g * e + t) * q, 1)
    o = usqrt(1 - l * l)
    r = usqrt(1 - m * m)
    T = usqrt(m * l + 1 - r * o)
    U = usqrt(1 - m * l - r * o)
    return 2 * F(sgn(lam) * mp.asin(T)), 2 * F(sgn(phi) * mp.asin(U))


def adams_ws2(phi, lam):
    lam = wrap(lam)
    h = mp.sin(lam / 2)
    c = clamp(-1, mp.tan(phi / 2), 1)
    d = clamp(-1, mp.sqrt(1 - c * c) * h, 1)
    e = usqrt(1 - d * d)
    f = usqrt(1 - c * c)
    g = usqrt(d * c + 1 - f * e)
    u = usqrt(1 - d * c - f * e)
    a = sgn(d + c) * mp.asin(g)
    b = sgn(c - d) * mp.asin(u)
    return (2 * F(a) - 2 * F(b)) * q, (2 * F(b) + 2 * F(a)) * q


def peirce(phi, lam):
    cphi = mp.cos(phi)
    e = cphi * mp.cos(lam)
    f = cphi * mp.sin(lam)
    s, c = mp.sin(lam + mp.pi / 4), mp.cos(lam + mp.pi / 4)
    g = usqrt(1 - e * e)
    h = usqrt(1 - f * f)
    alpha = mp.asin(usqrt(f * e + 1 - h * g))
    beta = mp.asin(usqrt(1 - f * e - h * g))
    if s < 0:
        alpha = -alpha
    if c > 0:
        beta = -beta
    P, Q = F(alpha), F(beta)
    if phi < 0:
        s2, c2 = mp.sin(lam + mp.pi / 2), mp.cos(lam + mp.pi / 2)
        if (s2 < 0) == (c2 < 0):
            Q = 2 * K - Q if c2 < 0 else -2 * K - Q
        else:
            P = 2 * K - P if c2 < 0 else -2 * K - P
    return (Q + P) * q, (Q - P) * q


def guyou(phi, lam):
    lam = wrap(lam)
    east = lam >= 0
    d = lam - mp.pi / 2 if east else lam + mp.pi / 2
    if abs(phi) == mp.pi / 2:
        x, y = -K, sgn(phi) * K
    else:
        sphi, cphi = mp.sin(phi), mp.cos(phi)
        sd, cd = mp.sin(d), mp.cos(d)
        C, S = cphi * cphi, sphi * sphi
        m = C * sd * sd
        o = clamp(-1, (m - S) / 2, 1)
        r = usqrt((C * cd * cd + 1) ** 2 / 4 - m * S)
        t = max(r + o, mp.mpf(0))
        u = max(r - o, mp.mpf(0))
        v = mp.sqrt(max((1 - t) / t, 0)) if t > 0 else mp.inf
        w = mp.sqrt(max((1 - u) / u, 0)) if u > 0 else mp.inf
        x = (1 if d >= 0 else -1) * F(mp.atan(w)) - K
        y = sgn(phi) * F(mp.atan(v))
    if east:
        x += 2 * K
    return x, y


def points(lon_limit):
    tiny = 1e-9
    lats = [-90, -90 + tiny, -89.999, -60, -45, -tiny, 0, tiny, 30, 45, 89.999, 90 - tiny, 90]
    lons = [-180, -180 + tiny, -135, -90 - tiny, -90, -90 + tiny, -45, -tiny, 0, tiny, 45, 90 - tiny, 90, 90 + tiny, 135,
            180 - tiny, 180]
    out = [(lat, lon) for lat in lats for lon in lons if abs(lon) <= lon_limit]
    while len(out) < 2000 + 200:
        lat = float(mp.degrees(mp.asin(random.uniform(-1, 1))))
        out.append((round(lat, 12), round(random.uniform(-lon_limit, lon_limit), 12)))
    return out


for name, fn, limit in [("adams_hemi_mp.csv", adams_hemi, 90.0), ("adams_ws1_mp.csv", adams_ws1, 180.0),
                        ("adams_ws2_mp.csv", adams_ws2, 180.0), ("peirce_q_mp.csv", peirce, 180.0), ("guyou_mp.csv", guyou, 180.0)]:
    with open(OUT / name, "w") as f:
        f.write(f"# latitude,longitude,x,y by mpmath at 40 digits ({name[:-7]})\n")
        for lat, lon in points(limit):
            # The very doubles the tests give the maps: degrees times the double pi/180.
            x, y = fn(mp.mpf(lat * DEGREE), mp.mpf(lon * DEGREE))
            f.write(f"{lat!r},{lon!r},{mp.nstr(x, 17, min_fixed=-30, max_fixed=30)},{mp.nstr(y, 17, min_fixed=-30, max_fixed=30)}\n")
    print(name)
