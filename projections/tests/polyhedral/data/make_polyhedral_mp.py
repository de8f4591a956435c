#!/usr/bin/python3
# Writes the high-precision reference tables of the polyhedral family with mpmath at 40 digits:
#   hyp2f1_mp.csv     2F1(a, b; c; z) for the family's parameter triples. Every row: a, b, c, the
#                     real and imaginary parts of z and of w = 1 - z as the test hands them to the
#                     function (doubles), then the value's real and imaginary parts. Where w is
#                     given (rows near z = 1) mpmath evaluates at 1 - w exactly, else at z.
#                     Points: uniform random in |z| < 3 off the cut (1, inf), points within 0.3 of
#                     exp(+-i pi/3), points with |1 - z| from 1e-14 to 0.4, and the unit circle.
#   facemaps_mp.csv   the conformal face maps of the five solids: solid, latitude, longitude
#                     (radians, the doubles used), x, y. Random points of face 0 (within 0.97 of
#                     the angle from the centre to the edge midpoints) and points 1e-3 to 1e-6 rad
#                     inside the vertices.
#   adams_cox_mp.csv  Adams' hexagon (map 0) and Cox's triangle (map 1) over the globe: map,
#                     latitude, longitude (radians), x, y; random points and points near the corners
#                     (Adams: the equator at 90, -30, -150 degrees; Cox: the North Pole).
#   cox_south_mp.csv  Cox's triangle next to the South Pole, the middle of its base: latitude,
#                     longitude (radians), x, y at distances from 0 to 0.5 rad from the pole (as
#                     the program reads a latitude: its sum with the double nearest pi/2) on 12
#                     meridians, and 1e-12 rad from it on the meridians 0, -180 and 1e-15 rad short of +180 degrees
#   icosahedron_table_mp.csv  the icosahedron approximate face's conformal table: lattice index,
#                     the lattice point (x, y, accumulated in doubles row by row as the program
#                     does), the conformal image (x, y) of its Fuller preimage, and 1 for a point on
#                     the lattice's sides. Every 23rd index and every 4th point of each side, and
#                     the three corners (face 0's vertices, latitude raised by 1e-15). The Fuller
#                     preimage of the lattice point times (e / L) (1 - 1e-13) is solved at 40
#                     digits by mpmath's two-dimensional Newton on the gnomonic plane; the face
#                     map is the one of facemaps_mp.csv, times the scale that makes it 1 at the
#                     centre (found from the map at 1e-15 rad from the pole, at 100 digits).
# Arguments: the names of the tables to write (default all).
# The maps are evaluated by their published construction (polar stereographic fold, the ratio of
# invariant forms, the Schwarz-Christoffel integral), each with mpmath's own 2F1, logarithm and
# roots; rows are rounded to 17 significant digits.
import random
import sys
from pathlib import Path

import mpmath as mp

mp.mp.dps = 40
OUT = Path(__file__).resolve().parent
random.seed(7707)
pi = mp.pi
deg = pi / 180


def g17(v):
    return "%.17g" % float(v)


# ---- 2F1 ----
TRIPLES = [(1 / 3, 2 / 3, 4 / 3), (0.5, 0.8333333333333334, 1.5), (0.5, 2 / 3, 1.5), (1 / 6, 2 / 3, 7 / 6), (0.75, 1, 1.5), (0.5, 1, 1.2)]


def hyp_rows():
    rows = []
    for a, b, c in TRIPLES:
        A, B, C = mp.mpf(a), mp.mpf(b), mp.mpf(c)
        pts = []
        while len(pts) < 500:
            z = complex(random.uniform(-3, 3), random.uniform(-3, 3))
            if abs(z) < 3 and abs(z.imag) > 1e-3:
                pts.append(("z", z))
        for k in range(250):
            s = random.choice([1, -1])
            z = complex(0.5, s * 0.8660254037844386) + complex(random.uniform(-0.3, 0.3), random.uniform(-0.3, 0.3))
            pts.append(("z", z))
        for k in range(200):
            r = 10 ** random.uniform(-14, mp.log10(0.4))
            t = random.uniform(-3.0, 3.0)
            w = complex(r * mp.cos(t), r * mp.sin(t))
            pts.append(("w", w))
        for k in range(50):
            t = random.uniform(0.05, 2 * 3.141592653589793 - 0.05)
            pts.append(("z", complex(mp.cos(t), mp.sin(t))))
        for kind, v in pts:
            if kind == "z":
                z = v
                w = complex(1.0 - z.real, -z.imag)
                exact = mp.mpc(z.real, z.imag)
            else:
                w = v
                z = complex(1.0 - w.real, -w.imag)
                exact = 1 - mp.mpc(w.real, w.imag)
            f = mp.hyp2f1(A, B, C, exact)
            rows.append(",".join([repr(a), repr(b), repr(c), g17(z.real), g17(z.imag), g17(w.real), g17(w.imag), g17(f.real), g17(f.imag)]))
    return rows


# ---- face maps ----
G = mp.gamma(mp.mpf(1) / 3) * mp.gamma(mp.mpf(7) / 6) / mp.sqrt(pi)
TRI_OFFSET = mp.mpc(-3 * mp.sqrt(3) * G, -3 * G)
CUBE_OFFSET = -(mp.sqrt(2) / 2) * mp.sqrt(pi) * mp.gamma(0.25) / mp.gamma(0.75) * mp.mpc(1, 1)
DODECA_OFFSET = -mp.gamma(0.2) * mp.gamma(0.3) / mp.sqrt(pi) * mp.mpc(mp.cos(54 * deg), mp.sin(54 * deg))
RADIUS = [mp.gamma(mp.mpf(1) / 3) * mp.gamma(0.5) / 3 / mp.gamma(mp.mpf(5) / 6), mp.sqrt(2) / 2 * pi / 2, mp.sqrt(3) * 2 * pi / 9,
          mp.power(2, 0.2) * mp.gamma(0.6) * mp.gamma(0.9) / mp.sqrt(pi), mp.gamma(mp.mpf(5) / 6) * mp.gamma(mp.mpf(1) / 3) / mp.gamma(mp.mpf(7) / 6) / 3]
VERTEX_LAT = [mp.asin(mp.mpf(1) / 3), mp.acos(mp.sqrt(mp.mpf(2) / 3)), mp.atan(mp.sqrt(2) / 2), mp.acos(2 * mp.sqrt(mp.mpf(2) / 3) / mp.sqrt(mp.sqrt(5) + 5)),
              mp.acos(4 / mp.sqrt(3) / mp.sqrt(2 * mp.sqrt(5) + 10))]
INRADIUS_DEG = [54.7356103, 45, 35.2643897, 31.7174744, 20.9051574]
VERTEX_LONS = [[180, 60, -60], [135, 45, -45, -135], [180, 60, -60], [108, 36, -36, -108, 180], [180, 60, -60]]


def norm_angle(a):
    while a > pi:
        a -= 2 * pi
    while a < -pi:
        a += 2 * pi
    return a


def turn(x, y, degrees):
    t = degrees * deg
    return x * mp.cos(t) - y * mp.sin(t), x * mp.sin(t) + y * mp.cos(t)


def sector(solid, d):
    if solid in (0, 2, 4):
        if -60 * deg < d <= 60 * deg:
            return 0, -30
        if d <= -60 * deg:
            return 120, 210
        return -120, 90
    if solid == 1:
        if -45 * deg < d <= 45 * deg:
            return 0, -45
        if d <= -135 * deg:
            return 180, 135
        if d <= -45 * deg:
            return 90, -135
        if d > 135 * deg:
            return 180, 135
        return -90, 45
    if -36 * deg <= d < 36 * deg:
        return 0, 18
    if d <= -108 * deg:
        return 144, -126
    if d < -36 * deg:
        return 72, -54
    if d >= 108 * deg:
        return -144, 162
    return -72, 90


def ratios(solid, z):
    r2, r3, r5 = mp.sqrt(2), mp.sqrt(3), mp.sqrt(5)
    if solid == 0:
        w = z ** 3
        D = 1 + 5 * r2 * w - w ** 2
        return (1 - 2 * r2 * w) ** 3 / D ** 2, w * (w + 2 * r2) ** 3 / D ** 2
    if solid == 2:
        w = z ** 3
        D = 1 + 22 * r2 * (w + w ** 3) - w ** 4
        return (1 - 5 * r2 * w - w ** 2) ** 4 / D ** 2, 4 * w * (2 * r2 + 7 * w - 2 * r2 * w ** 2) ** 3 / D ** 2
    if solid == 4:
        w = z ** 3
        D = (8 + 580 * r5 * w + 3915 * w ** 2 + 20010 * r5 * w ** 3 - 190095 * w ** 4 - 190095 * w ** 6 - 20010 * r5 * w ** 7 + 3915 * w ** 8
             - 580 * r5 * w ** 9 + 8 * w ** 10)
        A = 8 + 57 * r5 * w - 228 * w ** 2 + 494 * r5 * w ** 3 + 228 * w ** 4 + 57 * r5 * w ** 5 - 8 * w ** 6
        B = 1 - 11 * r5 * w - 33 * w ** 2 + 11 * r5 * w ** 3 + w ** 4
        return 64 * B ** 5 / D ** 2, 25 * r5 * w * A ** 3 / D ** 2
    if solid == 1:
        u = z ** 2
        D = 1 + 2 * r3 * u - u ** 2
        return 12 * r3 * u * (u ** 2 + 1) ** 2 / D ** 3, (1 - 2 * r3 * u - u ** 2) ** 3 / D ** 3
    w = z ** 5
    D = 1 + 522 * w - 10005 * w ** 2 - 10005 * w ** 4 - 522 * w ** 5 + w ** 6
    return 1728 * w * (1 + 11 * w - w ** 2) ** 5 / D ** 2, (1 - 228 * w + 494 * w ** 2 + 228 * w ** 3 + w ** 4) ** 3 / D ** 2


def face_map(solid, phi, lam):
    shift = {0: 30, 2: 30, 4: 30, 1: 45}.get(solid, -18) * deg
    d = norm_angle(lam + shift - pi / 2)
    rin, rout = sector(solid, d)
    r = mp.tan(pi / 4 - phi / 2)
    X, Y = r * mp.sin(lam + shift), -r * mp.cos(lam + shift)
    if rin:
        X, Y = turn(X, Y, rin)
    z = mp.mpc(X, abs(Y))
    Q, P = ratios(solid, z)
    if solid in (0, 2, 4):
        offset = TRI_OFFSET
        T = 6 * mp.power(-Q, mp.mpf(1) / 6) * mp.hyp2f1(mp.mpf(1) / 6, mp.mpf(2) / 3, mp.mpf(7) / 6, Q) + offset
        out = 150
    elif solid == 1:
        offset = CUBE_OFFSET
        T = -2 * mp.sqrt(Q) * mp.power(-P, 0.25) * mp.hyp2f1(0.75, 1, 1.5, Q)
        out = 135
    else:
        offset = DODECA_OFFSET
        T = -5 * mp.power(Q, 0.2) * mp.power(-P, 0.3) * mp.hyp2f1(0.5, 1, 1.2, Q)
        out = 126
    x, y = turn(T.real, T.imag, out)
    s = RADIUS[solid] / abs(offset)
    x, y = x * s, y * s
    if Y < 0:
        y = -y
    return turn(x, y, rout)


def face_rows():
    rows = []
    for solid in range(5):
        cap = 0.97 * INRADIUS_DEG[solid] * 3.141592653589793 / 180
        for k in range(500):
            phi = 1.5707963267948966 - cap * random.random() ** 0.5
            lam = random.uniform(-3.141592653589793, 3.141592653589793)
            rows.append((solid, phi, lam))
        for lon in VERTEX_LONS[solid]:
            for k in range(20):
                dist = 10 ** random.uniform(-6, -3)
                rows.append((solid, float(VERTEX_LAT[solid]) + dist, lon * 3.141592653589793 / 180 + random.uniform(-0.2, 0.2) * dist))
    out = []
    for solid, phi, lam in rows:
        x, y = face_map(solid, mp.mpf(phi), mp.mpf(lam))
        out.append(",".join([str(solid), repr(phi), repr(lam), g17(x), g17(y)]))
    return out


# ---- Adams' hexagon and Cox's triangle ----
T0 = -4 * pi ** 2 / (9 * mp.gamma(mp.mpf(2) / 3) ** 3)


def adams(phi, lam):
    w1, w2 = mp.mpc(0.5, mp.sqrt(3) / 2), mp.mpc(-0.5, mp.sqrt(3) / 2)
    south = phi < 0
    phi = abs(phi)
    lam = norm_angle(lam)
    k = 0 if (pi / 6 <= lam <= 5 * pi / 6) else (-1 if -pi / 2 <= lam < pi / 6 else 1)
    l = norm_angle(lam - k * 2 * pi / 3)
    mirror = l < pi / 2
    if mirror:
        l = pi - l
    r = mp.tan(pi / 4 - phi / 2)
    zeta = mp.mpc(r * mp.sin(l), -r * mp.cos(l))
    z = -(1 - zeta) / ((zeta + w1) * w2) * w1
    F = mp.hyp2f1(mp.mpf(1) / 3, mp.mpf(2) / 3, mp.mpf(4) / 3, z)
    E1 = mp.exp(mp.log(1 - zeta ** 3) * (-mp.mpf(2) / 3))
    E2 = mp.exp(mp.log((w1 ** 2 - zeta) / (w1 ** 2 - 1)) * (mp.mpf(2) / 3))
    E3 = mp.exp(mp.log((zeta + w1) / (w1 + 1)) / 3)
    A = E1 * F * E3 * E2 * (-3) * (1 - zeta)
    u, w = A.real - T0, A.imag
    if mirror:
        w = -w
    if south:
        u += T0
        u, w = turn(u, -w, 60 if -w >= 0 else -60)
        u -= T0
    if k:
        u, w = turn(u, w, 120 * k)
    return 2 * u, 2 * w


C1 = mp.power(2, mp.mpf(2) / 3) * mp.hyp2f1(0.5, mp.mpf(2) / 3, 1.5, -1).real
COX_K = 20 / (mp.cbrt(10) * mp.sqrt(3) * mp.power(5, mp.mpf(2) / 3))


def cox(phi, lam):
    a = mp.atan(mp.tan(pi / 4 - phi / 2) / 3)
    g = pi / 2 - 2 * a
    m = mp.asin(-(mp.cos(g) * mp.sin(lam - pi / 2)))
    lt = mp.atan2(mp.tan(g), mp.cos(lam - pi / 2))
    t = mp.tan(pi / 4 - m / 2)
    zeta = mp.mpc(t * mp.sin(lt), -t * mp.cos(lt))
    T = mp.hyp2f1(0.5, mp.mpf(5) / 6, 1.5, (zeta + 1) / 2) * mp.power(2, mp.mpf(1) / 6) * mp.sqrt(zeta + 1) - C1
    return -T.imag * COX_K, T.real * COX_K


def world_rows():
    rows = []
    for which in (0, 1):
        for k in range(1500):
            rows.append((which, float(mp.asin(random.uniform(-0.999, 0.999))), random.uniform(-3.14159, 3.14159)))
    for lon in (90, -30, -150):
        for k in range(30):
            dist = 10 ** random.uniform(-6, -2)
            rows.append((0, random.choice([1, -1]) * dist, lon * 3.141592653589793 / 180 + random.uniform(-1, 1) * dist))
    for k in range(60):
        rows.append((1, 1.5707963267948966 - 10 ** random.uniform(-6, -2), random.uniform(-3.14159, 3.14159)))
    out = []
    for which, phi, lam in rows:
        x, y = (adams if which == 0 else cox)(mp.mpf(phi), mp.mpf(lam))
        out.append(",".join([str(which), repr(phi), repr(lam), g17(x), g17(y)]))
    return out


def cox_south_rows():
    # The distance from the pole as the program reads a latitude: its sum with the double nearest
    # pi/2 (exact), so that -pi/2 as a double is the pole itself.
    half_pi = 1.5707963267948966
    out = []
    for distance in (0, 2.220446049250313e-16, 1e-15, 1e-12, 1e-9, 1e-6, 1e-3, 0.05, 0.5):
        for i in range(12):
            phi = -half_pi + distance
            lam = -3.141592653589793 + (i + 0.29) * (2 * 3.141592653589793 / 12)
            x, y = cox(-pi / 2 + (mp.mpf(phi) + mp.mpf(half_pi)), mp.mpf(lam))
            out.append(",".join([repr(phi), repr(lam), g17(x), g17(y)]))
    for lam in (-3.141592653589793, 0.0, 3.1415926535897922):
        phi = -half_pi + 1e-12
        x, y = cox(-pi / 2 + (mp.mpf(phi) + mp.mpf(half_pi)), mp.mpf(lam))
        out.append(",".join([repr(phi), repr(lam), g17(x), g17(y)]))
    return out


# ---- the icosahedron approximate face's table ----
FS5 = 1 / mp.sqrt(3)
FR5 = mp.sqrt(5)
FS1, FS2 = mp.sqrt((FR5 + 3) / (FR5 + 5)), mp.sqrt(8 / (FR5 + 5))
FS3 = FS2 / 3


def fuller(a, b):
    """Fuller's transformation of the point (a, b, 1) of face 0's gnomonic frame."""
    n = mp.sqrt(a * a + b * b + 1)
    cx, cy, cz = a / n, b / n, 1 / n
    q = mp.sqrt((FR5 + FR5 + 5) / (15 * cz * cz))
    l = -cx * q
    u, w, m = q * cy - FS5 * l + FS3, 2 * FS5 * l + FS3, FS3 - q * cy - FS5 * l
    U, W, M = (mp.atan((v - FS2 / 2) / FS1) for v in (u, w, m))
    return (U - M) / 2, (2 * W - U - M) * FS5 / 2


def table_rows():
    # The lattice as the program lays it: doubles, accumulated.
    L, d, hr, r = 1.2703401946278492, 0.004962266385265036, 0.004297448749985099, 0.36671562666539514
    pull = float(mp.mpf(1.1071487177940904) / mp.mpf(L)) * 0.9999999999999
    points, y = {}, -r
    for i in range(257):
        x = i * 0.5 * d - L * 0.5
        for j in range(257 - i):
            points[(515 - i) * i // 2 + j] = (x, y, i == 0 or j == 0 or i + j == 256)
            x += d
        y += hr
    with mp.workdps(100):
        scale = +(mp.mpf(10) ** -15 / abs(mp.mpc(*face_map(4, mp.pi / 2 - mp.mpf(10) ** -15, mp.mpf(0.3)))))
    # Next to the centre the Fuller x follows the gnomonic b, its y the gnomonic a.
    h = mp.mpf(10) ** -20
    slope_x, slope_y = fuller(0, h)[0] / h, fuller(h, 0)[1] / h
    picks = {k for k in points if k % 23 == 0}
    picks |= {k for k, (_, _, side) in points.items() if side and k % 4 == 0}
    vertices = {0: -60, 256: 60, 33152: 180}
    out = []
    for k in sorted(picks | set(vertices)):
        x, y, side = points[k]
        if k in vertices:
            phi, lam = VERTEX_LAT[4] + mp.mpf(1e-15), vertices[k] * deg
        else:
            X, Y = mp.mpf(x) * mp.mpf(pull), mp.mpf(y) * mp.mpf(pull)
            a, b = mp.findroot(lambda a, b: (fuller(a, b)[0] - X, fuller(a, b)[1] - Y), (Y / slope_y, X / slope_x))
            phi, lam = mp.atan(1 / mp.sqrt(a * a + b * b)), mp.atan2(b, a)
        fx, fy = face_map(4, phi, lam)
        out.append(",".join([str(k), repr(x), repr(y), g17(fx * scale), g17(fy * scale), "1" if side or k in vertices else "0"]))
    return out


TABLES = {
    "hyp2f1_mp.csv": ("# a,b,c,Re z,Im z,Re w,Im w,Re F,Im F (mpmath 40 digits)\n", hyp_rows),
    "facemaps_mp.csv": ("# solid,latitude,longitude,x,y (mpmath 40 digits)\n", face_rows),
    "adams_cox_mp.csv": ("# map,latitude,longitude,x,y (0 Adams hexagon, 1 Cox triangle; mpmath 40 digits)\n", world_rows),
    "cox_south_mp.csv": ("# latitude,longitude,x,y (Cox triangle next to the South Pole; mpmath 40 digits)\n", cox_south_rows),
    "icosahedron_table_mp.csv": ("# index,lattice x,lattice y,x,y,on a side (mpmath 40 digits)\n", table_rows),
}
for name, (head, rows) in TABLES.items():
    if len(sys.argv) < 2 or name in sys.argv[1:]:
        (OUT / name).write_text(head + "\n".join(rows()) + "\n")
