#!/usr/bin/python3
# Writes color_reference.csv: the expected 16-bit results of the default colour converters and of
# the CMYK to RGB formula, computed here in doubles with the program's constants and in the
# program's order of operations, so the program must match every row exactly.
#
# Before writing, the numbers are checked against independent tools:
#   - numpy's linear algebra recomputes the RGB matrix M and its inverse from the primaries;
#     every element agrees within 1e-14, and both match the documented twelve-decimal table;
#   - python3-colormath (illuminant 'e') recomputes L*, a*, b* from the decoded XYZ values; they
#     agree within a tenth of one 16-bit step (colormath's slope 7.787 differs from 841/108 in the
#     fifth digit, so exact agreement is not expected). That slope difference alone exceeds a
#     tenth of a step once a component lies below about -1 (a* differs by 500 x 3.7e-5 x the
#     spread of the linear-branch arguments), so colormath is asked only down to -1; Lab back to
#     XYZ is checked the same way;
#   - mpmath at 30 digits, with the exact slope 841/108 and true cube roots, recomputes L*, a*, b*
#     for every XYZ input, negative ones included: agreement within 1e-6 of a step;
#   - RGB -> XYZ -> RGB over a grid stays within what the XYZ encoding allows: white loses ten
#     steps, but truncating X, Y and Z (up to 2048/65535 each) moves red by up to 2.37 + 0.90 +
#     0.47 of that through the inverse matrix, so a channel may lose up to |row of M^-1| x
#     2048/65535 x 655.35 + 1 steps: 49 for red, 32 for green, 21 for blue.
#
# Rows:
#   M,<row>,<col>,<this script's value as a hex float>,<numpy's value>       (and Minv,...)
#   <operation>,<input channels...>,<expected output channels...>
# Operations: rgb2xyz, xyz2rgb, xyz2lab, lab2xyz, gray2xyz, xyz2gray, cmyk2xyz, xyz2cmyk,
# cmyk2rgb (the converter object's formula), and the CMYK converter's two steps on the RGB side,
# rgb2cmyk and cmykstep (CMYK to the RGB that goes on to XYZ). Alpha is not part of the rows (it
# passes unchanged and is checked by the test).
#
# Run with Debian's python3 (python3-numpy, python3-colormath):
#   /usr/bin/python3 make_color_reference.py
import math
import os
import random

import numpy as np
from colormath.color_conversions import convert_color
from colormath.color_objects import LabColor, XYZColor
import mpmath as mp

# ---- The program's constants -------------------------------------------------------------------
INV65535 = 1.5259021896696422e-05
L_DECODE = 0.0015259021896696422
L_ENCODE = 655.35
AB_OFFSET = 32767.5
AB_SCALE = 327.675
XYZ_DECODE = 0.03125047684443427
XYZ_ENCODE = 31.99951171875
XYZ_OFFSET = 1024.0

XN, YN, ZN = 99.99999999999999, 100.0, 100.00000000000003
INV_XN, INV_YN, INV_ZN = 0.010000000000000002, 0.01, 0.009999999999999997
LAB_THRESHOLD = 0.008856451679035631
LAB_SLOPE = 7.787037037037036
LAB_OFFSET = 0.13793103448275862
ONE_THIRD = 0.3333333333333333
LAB_INV_THRESHOLD = 0.20689655172413793
LAB_INV_SLOPE = 0.12841854934601665
INV116 = 0.008620689655172414
TO_8BIT = 0.0038910505836575876

PRIMARIES = (0.735, 0.265, 0.274, 0.717, 0.167, 0.009, 0.3333333333333333, 0.3333333333333333)

# The twelve-decimal values the matrices are documented with.
M_PUBLISHED = [[0.488717965481, 0.310680343267, 0.200601691252],
               [0.176204436534, 0.812984693878, 0.010810869588],
               [0.000000000000, 0.010204828793, 0.989795171207]]
MINV_PUBLISHED = [[2.370674329102, -0.900040532785, -0.470633796317],
                  [-0.513884966582, 1.425303586557, 0.088581380024],
                  [0.005298175073, -0.014694938410, 1.009396763337]]


# ---- Encodings ---------------------------------------------------------------------------------
def clamp16(v):
    if not (v < 65535):
        return 65535
    if not (v > 0):
        return 0
    return int(v)


def dec_frac(v): return v * INV65535
def enc_frac(f): return clamp16(f * 65535)
def dec_l(v): return v * L_DECODE
def dec_ab(v): return (v - AB_OFFSET) / AB_SCALE
def dec_xyz(v): return v * XYZ_DECODE - XYZ_OFFSET


def enc_l(l):
    if not (l > 0):
        l = 0.0
    elif l > 100:
        l = 100.0
    return int(l * L_ENCODE)


def enc_ab(a):
    if not (a > -100):
        a = -100.0
    elif a > 100:
        a = 100.0
    return int(a * AB_SCALE + AB_OFFSET)


def enc_xyz(x):
    if not (x < 1024):
        x = 1024.0
    elif x < -1024:
        x = -1024.0
    return int((x + XYZ_OFFSET) * XYZ_ENCODE)


# ---- The RGB matrices --------------------------------------------------------------------------
def inverse(m):
    a, b, c, d, e, f, g, h, i = m
    c00, c01, c02 = e * i - f * h, f * g - d * i, d * h - e * g
    c10, c11, c12 = c * h - b * i, a * i - c * g, b * g - a * h
    c20, c21, c22 = b * f - c * e, c * d - a * f, a * e - b * d
    det = a * c00 + b * c01 + c * c02
    return [c00 / det, c10 / det, c20 / det, c01 / det, c11 / det, c21 / det, c02 / det, c12 / det, c22 / det]


def row(m, r, x, y, z):
    return m[3 * r] * x + m[3 * r + 1] * y + m[3 * r + 2] * z


def chromaticity_matrices(xr, yr, xg, yg, xb, yb, xw, yw):
    w = (xw / yw, 1.0, (1 - xw - yw) / yw)
    p = [xr, xg, xb, yr, yg, yb, 1 - xr - yr, 1 - xg - yg, 1 - xb - yb]
    pinv = inverse(p)
    s = [row(pinv, k, *w) for k in range(3)]
    m = [p[3 * i + j] * s[j] for i in range(3) for j in range(3)]
    return m, inverse(m)


M, MINV = chromaticity_matrices(*PRIMARIES)


def numpy_matrices(xr, yr, xg, yg, xb, yb, xw, yw):
    p = np.array([[xr, xg, xb], [yr, yg, yb], [1 - xr - yr, 1 - xg - yg, 1 - xb - yb]])
    w = np.array([xw / yw, 1.0, (1 - xw - yw) / yw])
    s = np.linalg.solve(p, w)
    m = p * s  # column j times s[j]
    return m, np.linalg.inv(m)


# ---- The converters ----------------------------------------------------------------------------
def rgb_to_xyz(r, g, b):
    r, g, b = dec_frac(r) * 100, dec_frac(g) * 100, dec_frac(b) * 100
    return [enc_xyz(row(M, k, r, g, b)) for k in range(3)]


def xyz_to_rgb(x, y, z):
    x, y, z = dec_xyz(x), dec_xyz(y), dec_xyz(z)
    return [enc_frac(row(MINV, k, x, y, z) * 0.01) for k in range(3)]


def lab_f(t):
    if t <= LAB_THRESHOLD:
        return t * LAB_SLOPE + LAB_OFFSET
    return math.exp(math.log(t) * ONE_THIRD)


def lab_g(f):
    if f > LAB_INV_THRESHOLD:
        return f * f * f
    return (f - LAB_OFFSET) * LAB_INV_SLOPE


def xyz_to_lab_doubles(x, y, z):
    fx = lab_f(dec_xyz(x) * INV_XN)
    fy = lab_f(dec_xyz(y) * INV_YN)
    fz = lab_f(dec_xyz(z) * INV_ZN)
    return fy * 116 - 16, (fx - fy) * 500, (fy - fz) * 200


def xyz_to_lab(x, y, z):
    l, a, b = xyz_to_lab_doubles(x, y, z)
    return [enc_l(l), enc_ab(a), enc_ab(b)]


def lab_to_xyz_doubles(l, a, b):
    fy = (dec_l(l) + 16) * INV116
    fx = dec_ab(a) * 0.002 + fy
    fz = fy - dec_ab(b) * 0.005
    return lab_g(fx) * XN, lab_g(fy) * YN, lab_g(fz) * ZN


def lab_to_xyz(l, a, b):
    return [enc_xyz(v) for v in lab_to_xyz_doubles(l, a, b)]


def gray_to_xyz(g):
    v = enc_xyz(dec_frac(g) * 100)
    return [v, v, v]


def xyz_to_gray(x, y, z):
    return [enc_frac(dec_xyz(y) * 0.01)]


def xyz_to_cmyk(x, y, z):
    r, g, b = xyz_to_rgb(x, y, z)
    return rgb_to_cmyk(r, g, b)


def rgb_to_cmyk(r, g, b):
    c, m, y = 1 - dec_frac(r), 1 - dec_frac(g), 1 - dec_frac(b)
    k = min(min(c, m), y)
    if k == 1:
        return [65535, 65535, 65535, enc_frac(k)]
    return [enc_frac((c - k) / (1 - k)), enc_frac((m - k) / (1 - k)), enc_frac((y - k) / (1 - k)), enc_frac(k)]


def cmyk_to_rgb_step(c, m, y, k):
    kk = dec_frac(k)

    def complement(ink):
        t = dec_frac(ink) * (1 - kk) + kk
        return enc_frac(1 - t)
    return [complement(c), complement(m), complement(y)]


def cmyk_to_xyz(c, m, y, k):
    return rgb_to_xyz(*cmyk_to_rgb_step(c, m, y, k))


def widen(v):
    if not (v < 255):
        v = 255.0
    elif not (v > 0):
        v = 0.0
    return int(v * 257)


def cmyk_to_rgb(cy, ma, ye, bk):
    c, m, y, n = (65535 - cy) * TO_8BIT, (65535 - ma) * TO_8BIT, (65535 - ye) * TO_8BIT, (65535 - bk) * TO_8BIT
    red = (0.5882 * c + 80 - 0.3529 * m - 0.1373 * y + 0.00185 * c * m + 0.00046 * c * y) * n / 255
    green = (66 - 0.1961 * c + 0.2745 * m - 0.0627 * y + 0.00215 * c * m + 0.00008 * c * y + 0.00062 * m * y) * n / 255
    blue = (86 - 0.3255 * c - 0.1569 * m + 0.1647 * y + 0.00046 * c * m + 0.00123 * c * y + 0.00215 * m * y) * n / 255
    return [widen(red), widen(green), widen(blue)]


# ---- Checks against independent tools ----------------------------------------------------------
def check_matrices():
    nm, ninv = numpy_matrices(*PRIMARIES)
    worst = 0.0
    for i in range(3):
        for j in range(3):
            for ours, theirs, published in ((M[3 * i + j], nm[i, j], M_PUBLISHED[i][j]),
                                            (MINV[3 * i + j], ninv[i, j], MINV_PUBLISHED[i][j])):
                worst = max(worst, abs(ours - theirs))
                assert abs(ours - theirs) <= 1e-14, (i, j, ours, theirs)
                assert round(ours, 12) == published or abs(ours - published) < 5e-13, (i, j, ours, published)
    return nm, ninv, worst


LAB_STEPS = (100 / 65535, 200 / 65535, 200 / 65535)


def unclamped(lab):
    # Values the encoding clamps are not compared (the references have no clamp).
    return 0 <= lab[0] <= 100 and -100 <= lab[1] <= 100 and -100 <= lab[2] <= 100


def colormath_inputs(n):
    # Components from -1 to 180 (codes 32735..38527), with the knee at (6/29)^3 (code 32795)
    # and white (35967) inside; a third of the colours sit close to the knee.
    out = [(c, c, c) for c in range(32735, 32860)]
    while len(out) < n:
        if rng.randrange(3) == 0:
            out.append(tuple(rng.randrange(32760, 32830) for _ in range(3)))
        else:
            out.append(tuple(rng.randrange(32735, 38528) for _ in range(3)))
    return out


def check_lab_against_colormath(xyz_codes):
    worst = [0.0, 0.0, 0.0]
    steps = LAB_STEPS
    compared = 0
    cover = {"linear": 0, "cube root": 0, "negative": 0, "above white": 0}
    for x, y, z in xyz_codes:
        ours = xyz_to_lab_doubles(x, y, z)
        if not unclamped(ours) or min(dec_xyz(x), dec_xyz(y), dec_xyz(z)) < -1:
            continue
        compared += 1
        for code in (x, y, z):
            t = dec_xyz(code) / 100
            cover["linear" if t <= LAB_THRESHOLD else "cube root"] += 1
            cover["negative"] += t < 0
            cover["above white"] += t > 1
        lab = convert_color(XYZColor(dec_xyz(x) / 100, dec_xyz(y) / 100, dec_xyz(z) / 100, illuminant='e'),
                            LabColor, target_illuminant='e')
        theirs = (lab.lab_l, lab.lab_a, lab.lab_b)
        for k in range(3):
            worst[k] = max(worst[k], abs(ours[k] - theirs[k]) / steps[k])
    assert max(worst) <= 0.1, worst
    assert min(cover.values()) > 100, cover
    return worst, compared, cover


def check_lab_against_mpmath(xyz_codes):
    mp.mp.dps = 30
    slope = mp.mpf(841) / 108
    threshold = (mp.mpf(6) / 29) ** 3

    def f(t):
        return t * slope + mp.mpf(16) / 116 if t <= threshold else mp.cbrt(t)

    worst = 0.0
    compared = 0
    for x, y, z in xyz_codes:
        ours = xyz_to_lab_doubles(x, y, z)
        if not unclamped(ours):
            continue
        compared += 1
        fx, fy, fz = (f(mp.mpf(dec_xyz(v)) / 100) for v in (x, y, z))
        theirs = (fy * 116 - 16, (fx - fy) * 500, (fy - fz) * 200)
        for k in range(3):
            worst = max(worst, float(abs(ours[k] - theirs[k])) / LAB_STEPS[k])
    assert worst <= 1e-6, worst
    return worst, compared


def check_lab_inverse_against_colormath(lab_codes):
    worst = 0.0
    for l, a, b in lab_codes:
        ours = lab_to_xyz_doubles(l, a, b)
        xyz = convert_color(LabColor(dec_l(l), dec_ab(a), dec_ab(b), illuminant='e'), XYZColor,
                            target_illuminant='e')
        theirs = (xyz.xyz_x * 100, xyz.xyz_y * 100, xyz.xyz_z * 100)
        for k in range(3):
            worst = max(worst, abs(ours[k] - theirs[k]) / (2048 / 65535))
    assert worst <= 0.1, worst
    return worst


def check_round_trip():
    assert xyz_to_rgb(*rgb_to_xyz(65535, 65535, 65535)) == [65525, 65525, 65525]
    step = 2048 / 65535
    bounds = []
    for i in range(3):
        r = MINV[3 * i:3 * i + 3]
        spread = max(sum(v for v in r if v > 0), -sum(v for v in r if v < 0))
        bounds.append(int(spread * step * 0.01 * 65535 + 1))
    worst = [0, 0, 0]
    grid = list(range(0, 65536, 2047)) + [65535]
    for r in grid:
        for g in grid:
            for b in grid:
                back = xyz_to_rgb(*rgb_to_xyz(r, g, b))
                for k, v in enumerate((r, g, b)):
                    worst[k] = max(worst[k], abs(back[k] - v))
    assert all(w <= b for w, b in zip(worst, bounds)), (worst, bounds)
    return worst, bounds, len(grid) ** 3


# ---- Hard inputs -------------------------------------------------------------------------------
# Most 16-bit results do not change when the same operations are done in another order or with
# a slightly different constant; these alternatives find the inputs where they do, so that the
# table pins the order of operations down where it shows.
def reversed_row(m, r, x, y, z):
    return m[3 * r + 2] * z + m[3 * r + 1] * y + m[3 * r] * x


def alt_xyz_to_rgb(x, y, z, matrix, sum_row):
    x, y, z = dec_xyz(x), dec_xyz(y), dec_xyz(z)
    return [enc_frac(sum_row(matrix, k, x, y, z) * 0.01) for k in range(3)]


def alt_rgb_to_cmyk(r, g, b):
    c, m, y = 1 - dec_frac(r), 1 - dec_frac(g), 1 - dec_frac(b)
    k = min(c, m, y)
    if k == 1:
        return [65535, 65535, 65535, enc_frac(k)]
    return [clamp16((v - k) * 65535 / (1 - k)) for v in (c, m, y)] + [enc_frac(k)]


def alt_cmyk_to_rgb_step(c, m, y, k):
    kk = dec_frac(k)
    return [enc_frac(1 - (dec_frac(v) + kk - dec_frac(v) * kk)) for v in (c, m, y)]


def hard_inputs(candidates, ours, alternatives, limit):
    found = []
    for args in candidates:
        expected = ours(*args)
        if any(alt(*args) != expected for alt in alternatives):
            found.append(args)
            if len(found) == limit:
                break
    return found


# ---- Inputs ------------------------------------------------------------------------------------
rng = random.Random(20240522)
HARD16 = [0, 1, 2, 127, 128, 255, 256, 257, 32767, 32768, 65279, 65534, 65535]


def triples(n, values=None):
    out = [(a, b, c) for a in HARD16[::3] for b in HARD16[1::4] for c in HARD16[2::5]]
    while len(out) < n:
        out.append((rng.randrange(65536), rng.randrange(65536), rng.randrange(65536)))
    return out[:n]


def xyz_inputs(n):
    # White, black, the primaries, both branches of f and the (6/29)^3 threshold (near code
    # 32795), negative values (below 32767) and values above white (above 35967).
    out = [(35967, 35967, 35967), (32767, 32767, 32767), (34331, 33331, 32767), (0, 0, 0), (65535, 65535, 65535)]
    out += [(35967, 35967, 35967 + d) for d in (-2, -1, 1, 2)]
    for c in range(32770, 32821):
        out.append((c, c, c))
        out.append((c, 33000, 32795))
    for _ in range(n):
        kind = rng.randrange(4)
        if kind == 0:
            out.append(tuple(rng.randrange(32767, 35968) for _ in range(3)))   # 0..100
        elif kind == 1:
            out.append(tuple(rng.randrange(32700, 32900) for _ in range(3)))   # around the knee
        elif kind == 2:
            out.append(tuple(rng.randrange(35967, 65536) for _ in range(3)))   # above white
        else:
            out.append(tuple(rng.randrange(65536) for _ in range(3)))          # anything
    return out


def check_published_values():
    # The values the converters are documented with.
    assert rgb_to_xyz(65535, 65535, 65535) == [35967] * 3
    assert xyz_to_rgb(35967, 35967, 35967) == [65525] * 3
    assert rgb_to_xyz(0, 0, 0) == [32767] * 3
    assert rgb_to_xyz(65535, 0, 0) == [34331, 33331, 32767]
    assert gray_to_xyz(65535) == [35967] * 3 and xyz_to_gray(35967, 35967, 35967) == [65525]
    assert gray_to_xyz(0) == [32767] * 3 and xyz_to_gray(32767, 32767, 32767) == [0]
    assert xyz_to_lab(35967, 35967, 35967) == [65531, 32767, 32767]
    assert xyz_to_lab(34331, 33331, 32767) == [32124, 65535, 60540]
    assert rgb_to_cmyk(0, 0, 0) == [65535] * 4
    assert rgb_to_cmyk(65535, 65535, 65535) == [0] * 4
    assert rgb_to_cmyk(65535, 0, 0) == [0, 65535, 65535, 0]
    assert xyz_to_cmyk(32767, 32767, 32767) == [65535] * 4
    assert cmyk_to_xyz(0, 0, 0, 65535) == [32767] * 3 and cmyk_to_xyz(65535, 65535, 65535, 65535) == [32767] * 3
    assert cmyk_to_rgb(0, 0, 0, 0) == [65535, 65535, 65453]
    assert cmyk_to_rgb(0, 0, 0, 65535) == [0, 0, 0]
    assert cmyk_to_rgb(65535, 0, 0, 0) == [0, 41203, 58542]
    assert cmyk_to_rgb(65535, 65535, 65535, 0) == [20560, 16962, 22102]


def main():
    check_published_values()
    nm, ninv, matrix_error = check_matrices()
    rows = []
    for name, ours, theirs in (("M", M, nm), ("Minv", MINV, ninv)):
        for i in range(3):
            for j in range(3):
                rows.append([name, str(i), str(j), ours[3 * i + j].hex(), repr(float(theirs[i, j]))])

    def add(op, inputs, f):
        for args in inputs:
            rows.append([op] + [str(v) for v in args] + [str(v) for v in f(*args)])

    rgb = triples(400)
    xyz = xyz_inputs(400)
    lab = [(0, 32767, 32767), (65535, 32767, 32767), (65531, 32767, 32767), (32124, 65535, 60540)] + \
        [(l, a, b) for l in (0, 1, 5000, 65535) for a in (0, 32767, 65535) for b in (0, 32768, 65535)] + triples(250)
    cmyk = [(0, 0, 0, 0), (0, 0, 0, 65535), (65535, 0, 0, 0), (65535, 65535, 65535, 0), (65535, 65535, 65535, 65535),
            (0, 65535, 65535, 0)] + [t + (rng.randrange(65536),) for t in triples(300)]
    grays = HARD16 + [rng.randrange(65536) for _ in range(80)]

    add("rgb2xyz", rgb, rgb_to_xyz)
    add("xyz2rgb", xyz, xyz_to_rgb)
    add("xyz2lab", xyz, xyz_to_lab)
    add("lab2xyz", lab, lab_to_xyz)
    add("gray2xyz", [(g,) for g in grays], gray_to_xyz)
    add("xyz2gray", xyz[:150], xyz_to_gray)
    add("cmyk2xyz", cmyk, cmyk_to_xyz)
    add("xyz2cmyk", xyz[:300], xyz_to_cmyk)
    add("cmyk2rgb", cmyk, cmyk_to_rgb)

    nm_list = [float(v) for v in nm.flatten()]
    ninv_list = [float(v) for v in ninv.flatten()]
    hard_rgb = hard_inputs((tuple(rng.randrange(65536) for _ in range(3)) for _ in range(200000)),
                           rgb_to_cmyk, [alt_rgb_to_cmyk], 40)
    hard_step = hard_inputs((tuple(rng.randrange(65536) for _ in range(4)) for _ in range(200000)),
                            cmyk_to_rgb_step, [alt_cmyk_to_rgb_step], 40)
    # The neutral axis holds most of them: X, Y and Z alike make the matrix rows' sums cancel.
    neutral = [(c, c, c) for c in range(65536)]
    hard_xyz = hard_inputs(neutral + [tuple(rng.randrange(65536) for _ in range(3)) for _ in range(100000)], xyz_to_rgb,
                           [lambda *a: alt_xyz_to_rgb(*a, ninv_list, row),
                            lambda *a: alt_xyz_to_rgb(*a, MINV, reversed_row)], 40)
    add("rgb2cmyk", [(0, 0, 0), (65535, 65535, 65535), (65535, 0, 0)] + triples(150) + hard_rgb, rgb_to_cmyk)
    add("cmykstep", cmyk[:150] + hard_step, cmyk_to_rgb_step)
    add("xyz2rgb", hard_xyz, xyz_to_rgb)
    add("xyz2cmyk", hard_xyz, xyz_to_cmyk)
    hard_counts = (len(hard_xyz), len(hard_rgb), len(hard_step))

    lab_error, lab_compared, lab_cover = check_lab_against_colormath(xyz + colormath_inputs(4000))
    mp_error, mp_compared = check_lab_against_mpmath(xyz)
    lab_inverse_error = check_lab_inverse_against_colormath(lab)
    trip, trip_bounds, trip_count = check_round_trip()

    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "color_reference.csv"), "w") as f:
        f.write("# Written by make_color_reference.py; do not edit.\n")
        f.write("# numpy matrices: largest difference %.3g. colormath L*, a*, b* over %d colours: largest "
                "difference %.3g, %.3g, %.3g of a 16-bit step (Lab to XYZ %.3g); mpmath over %d: %.3g.\n"
                "# colormath components: %s.\n"
                "# Hard inputs (another order of the same operations changes the result): %d XYZ to RGB, "
                "%d RGB to CMYK, %d CMYK to RGB.\n"
                "# RGB round trip over %d colours: red, green, blue lose at most %d, %d, %d steps (bounds %d, %d, %d).\n"
                % (matrix_error, lab_compared, lab_error[0], lab_error[1], lab_error[2], lab_inverse_error,
                   mp_compared, mp_error, ", ".join("%d %s" % (v, k) for k, v in lab_cover.items()),
                   *hard_counts, trip_count, *trip, *trip_bounds))
        for r in rows:
            f.write(",".join(r) + "\n")
    print(len(rows), "rows;", "matrix", matrix_error, "lab", lab_compared, lab_error, lab_inverse_error,
          "mpmath", mp_compared, mp_error, "trip", trip, trip_count)


if __name__ == "__main__":
    main()
