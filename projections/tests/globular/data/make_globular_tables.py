#!/usr/bin/python3
# Writes the reference tables of the globular and oval maps' tests, on the unit sphere. Every row:
# latitude, longitude (degrees, the very decimals given to the tool), the map's centre longitude
# (degrees; the centre latitude is 0), then x and y.
#   apian.csv  PROJ +proj=apian +R=1 +lon_0      Apian globular I
#   bacon.csv  PROJ +proj=bacon +R=1 +lon_0      Bacon globular
#   nicol.csv  PROJ +proj=nicol +R=1 +lon_0      Nicolosi globular
#   ortel.csv  PROJ +proj=ortel +R=1 +lon_0      Ortelius oval (the whole sphere)
#   fournier.csv, apian2.csv   mpmath only (PROJ has neither), from the textbook constructions
# Every row of apian, bacon, nicol and ortel is also computed with mpmath at 40 digits from the
# constructions (meridian circles through both poles and the equator point; Nicolosi's two circle
# families); where the tool is more than 1e-11 away the row holds mpmath's image and the run
# prints how many rows that was (the tool's ortel adds 1e-10 under the square root of its outer
# meridians, the globulars lose digits next to the poles and for tiny longitudes, and its nicol
# answers NaN for some points just inside the bounding meridians).
# Points: random points uniform over each map's domain, and the hard ones: the poles, the bounding
# meridians +-90 and just inside them, tiny longitudes (the series of the Bacon globular below
# 0.001 rad), points within 1e-4 rad of a pole, tiny latitudes (Fournier's series below 0.001 rad),
# the equator and the central meridian.
# Run: /usr/bin/python3 make_globular_tables.py (needs proj-bin and python3-mpmath)
import math
import os
import random
import sys

import mpmath

mpmath.mp.dps = 40

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "cylindric", "data"))
from make_cylindric_tables import run, text  # noqa: E402

RANDOM_ROWS = 1500
CENTRES = [0.0, -150.0, 72.33722222222222]
HALF_PI = mpmath.pi / 2


def hemisphere_points(rng, count):
    return [(math.degrees(math.asin(rng.uniform(-1, 1))), rng.uniform(-90.0, 90.0)) for _ in range(count)]


def sphere_points(rng, count):
    return [(math.degrees(math.asin(rng.uniform(-1, 1))), rng.uniform(-180.0, 180.0)) for _ in range(count)]


def hard_points(whole):
    d = math.degrees
    lons = [0.0, 90.0, -90.0, 89.9999999, -89.9999999, 45.0, -30.0, d(0.0009), -d(0.0009), d(0.001), d(0.0011), d(1e-7), 1.0, 60.0]
    lats = [0.0, 90.0, -90.0, 89.999, -89.999, d(math.pi / 2 - 5e-5), -d(math.pi / 2 - 5e-5), d(math.pi / 2 - 1.2e-4),
            d(0.000999), -d(0.000999), d(0.0011), d(1e-6), 30.0, -60.0, 75.0]
    if whole:
        lons += [120.0, -150.0, 180.0, -180.0, 179.9999999, 90.0000001, -90.0000001]
    return [(lat, lon) for lat in lats for lon in lons]


def meridian_circle(a, y):
    """x of the point at height y on the circle through (0, +-pi/2) and (a, 0), a > 0."""
    r = (HALF_PI ** 2 / a + a) / 2
    return mpmath.sqrt(max(r * r - y * y, 0)) + a - r


def apian(lat, lon):
    phi, lam = mpmath.radians(lat), mpmath.radians(lon)
    x = 0 if lam == 0 else mpmath.sign(lam) * meridian_circle(abs(lam), phi)
    return x, phi


def bacon(lat, lon):
    phi, lam = mpmath.radians(lat), mpmath.radians(lon)
    y = HALF_PI * mpmath.sin(phi)
    x = 0 if lam == 0 else mpmath.sign(lam) * meridian_circle(abs(lam), y)
    return x, y


def ortel(lat, lon):
    phi, lam = mpmath.radians(lat), mpmath.radians(lon)
    c = abs(lam)
    if c == 0:
        return mpmath.mpf(0), phi
    if c > HALF_PI:
        return mpmath.sign(lam) * (mpmath.sqrt(max(HALF_PI ** 2 - phi ** 2, 0)) + c - HALF_PI), phi
    return mpmath.sign(lam) * meridian_circle(c, phi), phi


def apian2(lat, lon):
    phi, lam = mpmath.radians(lat), mpmath.radians(lon)
    return lam * mpmath.sqrt(max(1 - (phi / HALF_PI) ** 2, 0)), phi


def circle_meets(cx, cy, r2, x0, y0, dx, dy):
    """Parameters t where the line (x0, y0) + t (dx, dy) meets the circle."""
    a = dx * dx + dy * dy
    b = 2 * ((x0 - cx) * dx + (y0 - cy) * dy)
    c = (x0 - cx) ** 2 + (y0 - cy) ** 2 - r2
    disc = max(b * b - 4 * a * c, 0)
    return (-b - mpmath.sqrt(disc)) / (2 * a), (-b + mpmath.sqrt(disc)) / (2 * a)


def nicol(lat, lon):
    """Nicolosi: the meridian of lambda is the circle through both poles and (2 lambda/pi * pi/2, 0);
    the parallel of phi the circle through (0, phi) on the central meridian and the points
    (+-pi/2 cos(phi'), pi/2 sin(phi')) of the bounding circle with phi' = phi (the bounding circle cut
    at equal spacing: its point at height (pi/2) sin is at angle phi)."""
    phi, lam = mpmath.radians(lat), mpmath.radians(lon)
    if lam == 0:
        return mpmath.mpf(0), phi
    if abs(abs(lam) - HALF_PI) == 0:
        return lam * mpmath.cos(phi), HALF_PI * mpmath.sin(phi)
    if phi == 0:
        return lam, mpmath.mpf(0)
    if abs(phi) == HALF_PI:
        return mpmath.mpf(0), phi
    # Parallel circle through (0, phi) and (pi/2 cos phi, pi/2 sin phi), centre on the y axis.
    p, q = HALF_PI * mpmath.cos(phi), HALF_PI * mpmath.sin(phi)
    fy = (p * p + q * q - phi * phi) / (2 * (q - phi))
    pr2 = (phi - fy) ** 2
    # Meridian circle through (0, +-pi/2) and (lam, 0), centre on the x axis.
    a = abs(lam)
    mr = (HALF_PI ** 2 / a + a) / 2
    mx = a - mr
    # Intersect: (x - mx)^2 + y^2 = mr^2, x^2 + (y - fy)^2 = pr2; subtract: a line.
    # -2 mx x + mx^2 + 2 fy y - fy^2 = mr^2 - pr2
    # Solve with y as the unknown: x = (mx^2 - fy^2 + 2 fy y - mr^2 + pr2) / (2 mx)
    k0 = (mx * mx - fy * fy - mr * mr + pr2) / (2 * mx)
    k1 = (2 * fy) / (2 * mx)
    # (k0 + k1 y - mx)^2 + y^2 = mr^2
    A = k1 * k1 + 1
    B = 2 * k1 * (k0 - mx)
    C = (k0 - mx) ** 2 - mr * mr
    disc = mpmath.sqrt(max(B * B - 4 * A * C, 0))
    # Of the two crossings the wanted one lies in the disc of radius pi/2 (the nearer to its centre).
    candidates = [(k0 + k1 * y, y) for y in ((-B - disc) / (2 * A), (-B + disc) / (2 * A))]
    best = min(candidates, key=lambda c: c[0] ** 2 + c[1] ** 2)
    x, y = best
    return mpmath.sign(lam) * x, y


def fournier(lat, lon):
    """Fournier I: the meridians of Apian II; the parallel of phi the circle through (0, phi) and
    (pi/2 cos phi, pi/2 sin phi), met by the ellipse x = lam sqrt(1 - (y/(pi/2))^2)."""
    phi, lam = mpmath.radians(lat), mpmath.radians(lon)
    if lam == 0 or abs(phi) == HALF_PI:
        return mpmath.mpf(0), phi
    if abs(lam) == HALF_PI:
        return lam * mpmath.cos(phi), HALF_PI * mpmath.sin(phi)
    if phi == 0:
        return lam, mpmath.mpf(0)
    p, q = HALF_PI * mpmath.cos(phi), HALF_PI * mpmath.sin(phi)
    fy = (p * p + q * q - phi * phi) / (2 * (q - phi))
    r2 = (phi - fy) ** 2
    # Along the ellipse: x^2 = lam^2 (1 - y^2/(pi/2)^2); the circle x^2 + (y - fy)^2 = r2.
    # lam^2 - lam^2 y^2 / h^2 + y^2 - 2 fy y + fy^2 - r2 = 0
    A = 1 - lam * lam / HALF_PI ** 2
    B = -2 * fy
    C = lam * lam + fy * fy - r2
    disc = mpmath.sqrt(max(B * B - 4 * A * C, 0))
    ys = [(-B - disc) / (2 * A), (-B + disc) / (2 * A)]
    y = min((v for v in ys if abs(v) <= HALF_PI and mpmath.sign(v) == mpmath.sign(phi)), key=lambda v: abs(v - phi))
    return lam * mpmath.sqrt(max(1 - (y / HALF_PI) ** 2, 0)), y


def local(lon, lon0):
    d = lon - lon0
    while d > 180:
        d -= 360
    while d < -180:
        d += 360
    return d


def write(name, header, rows):
    with open(os.path.join(here, name), "w") as f:
        f.write("# latitude, longitude, centre longitude (degrees), x, y; %s\n" % header)
        for row in rows:
            f.write(",".join(row) + "\n")


def proj_table(rng, name, exact, whole):
    rows, replaced = [], 0
    for lon0 in CENTRES:
        pts = hard_points(whole) + (sphere_points(rng, RANDOM_ROWS // len(CENTRES)) if whole else hemisphere_points(rng, RANDOM_ROWS // len(CENTRES)))
        pts = [(text(lat), text(lon + lon0 if not whole else lon)) for lat, lon in pts]
        # Exactly on a bounding meridian only about the centre 0: elsewhere the turn to the map's
        # centre may carry the point a unit of roundoff outside.
        pts = [(lat, lon) for lat, lon in pts if whole or abs(local(float(lon), lon0)) < 90.0 or lon0 == 0]
        answers = run(["proj", "-f", "%.17g", "+proj=" + name, "+R=1", "+lon_0=" + text(lon0)], ["%s %s" % (lon, lat) for lat, lon in pts])
        for (lat, lon), answer in zip(pts, answers):
            x, y = (float(v) for v in answer.split())
            mx, my = exact(float(lat), local(float(lon), lon0))
            if not (abs(x - float(mx)) <= 1e-11 and abs(y - float(my)) <= 1e-11):  # NaN from the tool too
                x, y = float(mx), float(my)
                replaced += 1
            rows.append([lat, lon, text(lon0), repr(x), repr(y)])
    write(name + ".csv", "PROJ +proj=%s +R=1 +lon_0 (mpmath where the tool is off by more than 1e-11)" % name, rows)
    print("%s: %d rows, %d from mpmath" % (name, len(rows), replaced))


def mpmath_table(rng, name, exact):
    rows = []
    for lon0 in CENTRES:
        pts = hard_points(False) + hemisphere_points(rng, RANDOM_ROWS // len(CENTRES))
        for lat, lon in pts:
            lat, lon = text(lat), text(lon + lon0)
            if abs(local(float(lon), lon0)) > 90.0 or (abs(local(float(lon), lon0)) == 90.0 and lon0 != 0):
                continue
            x, y = exact(float(lat), local(float(lon), lon0))
            rows.append([lat, lon, text(lon0), repr(float(x)), repr(float(y))])
    write(name + ".csv", "mpmath at 40 digits", rows)
    print("%s: %d rows" % (name, len(rows)))


def main():
    rng = random.Random(43)
    proj_table(rng, "apian", apian, False)
    proj_table(rng, "bacon", bacon, False)
    proj_table(rng, "nicol", nicol, False)
    proj_table(rng, "ortel", ortel, True)
    mpmath_table(rng, "apian2", apian2)
    mpmath_table(rng, "fournier", fournier)


if __name__ == "__main__":
    main()
