#!/usr/bin/python3
# Writes the reference tables of the Mercator family's tests from PROJ (cct, proj-bin):
#   merc_sphere.csv    +proj=merc +R=1 +over                      lat, lon, x, y
#   merc_wgs84.csv     +proj=merc +a=1 +rf=298.257223563 +over    lat, lon, x, y
#   webmerc.csv        +proj=webmerc +datum=WGS84 +over, metres / 6378137
#                                                                  lat, lon, x, y
#   utm.csv            +proj=utm +zone=Z [+south] +ellps=WGS84, metres / 6378137
#                                                                  lat, lon, zone, band, E/a, N/a
#                      (band: the index of the band letter, C = 0 ... X = 19; +south below 10)
#   omerc.csv          +proj=omerc +no_rot +lat_0 +lonc +alpha +k_0 +a=1 +rf=298.257223563
#   omerc_sliver.csv   the same next to the meridian opposite the central line's
#                                                                  lat, lon, latc, lonc, alpha, k0, u, v, uc
#                      (uc: PROJ's u at the centre point itself, where the central line has u = uc)
#   tm_sphere_proj.csv +proj=tmerc +R=1                            lat, lon, x = -N, y = E
# Longitudes and latitudes are the exact decimals given to the tool, in degrees. Points are random
# over each map with the hard ones added: poles (where the tool answers), ±180°, longitudes
# carried past ±180° (+over), the domain's edges, the far side of the transverse form.
# Run: /usr/bin/python3 make_mercator_references.py (needs proj-bin).
import math
import os
import random
import subprocess
from decimal import Decimal

here = os.path.dirname(os.path.abspath(__file__))
A = 6378137
RF = "298.257223563"
BANDS = "CDEFGHJKLMNPQRSTUVWX"


def text(x):
    """The shortest decimal of a double, never in exponent form (cct reads no exponents here)."""
    return format(Decimal(repr(float(x))), "f")


def cct(pipeline, points):
    """cct's (x, y) for each (lat, lon); None where it refuses the point."""
    lines = ["%s %s 0 0" % (text(lon), text(lat)) for lat, lon in points]
    out = subprocess.run(["cct", "-d", "15"] + pipeline.split(), input="\n".join(lines) + "\n", capture_output=True,
                         text=True, check=True).stdout.strip("\n").split("\n")
    rows, i = [], 0
    while i < len(out):
        if out[i].startswith("# Record"):
            rows.append(None)
            i += 2
        else:
            x, y = (Decimal(v) for v in out[i].split()[:2])
            rows.append(None if abs(x) > 1e30 or abs(y) > 1e30 else (x, y))
            i += 1
    assert len(rows) == len(points)
    return rows


def random_sphere(rng, count, lat_range=(-90, 90), lon_range=(-180, 180)):
    s0, s1 = math.sin(math.radians(lat_range[0])), math.sin(math.radians(lat_range[1]))
    return [(math.degrees(math.asin(rng.uniform(s0, s1))), rng.uniform(*lon_range)) for _ in range(count)]


def write(name, header, rows):
    with open(os.path.join(here, name), "w") as o:
        for line in header:
            o.write("# %s\n" % line)
        for row in rows:
            o.write(",".join(v if isinstance(v, str) else "%.20g" % v for v in row) + "\n")


def mercator_points(rng):
    pts = random_sphere(rng, 1500, (-89.9, 89.9))
    pts += random_sphere(rng, 100, (-89.9, 89.9), (-540, 540))
    for lat in (0, 1e-9, -1e-9, 30, -45, 60, 85, -85, 89, -89, 89.99, 89.999999, -89.999999, 89.9999999):
        for lon in (0, 180, -180, 179.999999, -179.999999, 90, -90, 200, -250, 360, 540, -720.5):
            pts.append((lat, lon))
    return pts


def simple_table(name, pipeline, points, comment, scale=1):
    rows = [(text(lat), text(lon), x / scale, y / scale)
            for (lat, lon), r in zip(points, cct(pipeline, points)) if r is not None for x, y in [r]]
    write(name, [comment, "cct -d 15 " + pipeline, "latitude,longitude,x,y"], rows)


def zone_area(zone, band):
    """The area the UTM class serves, in degrees: west, east, south, north (west > east across
    the antimeridian)."""
    lam0 = 6 * (zone - 1) - 177
    west, east = lam0 - 3.5, lam0 + 3.5
    south = 8 * band - 80 - 0.5
    north = south + 9
    if band == 19:
        north += 4
        if zone == 31: east += 3
        if zone in (33, 35): west, east = west - 3, east + 3
        if zone == 37: west -= 3
    elif band == 17:
        if zone == 31: east -= 3
        if zone == 32: west -= 3
    wrap = lambda a: (a + 180) % 360 - 180
    return wrap(west), wrap(east), south, north


def utm_table(rng):
    designators = ["10T", "10C", "10N", "31N", "31P", "31U", "31V", "32V", "31X", "33X", "35X", "37X", "33U", "7c", "1C",
                   "1N", "1X", "60M", "60X", "60N", "58G", "45W", "18L", "38X"]
    rows = []
    for d in designators:
        zone = int(d[:-1])
        band = BANDS.index(d[-1].upper())
        west, east = zone_area(zone, band)[:2]
        south, north = zone_area(zone, band)[2:]
        width = (east - west) % 360
        pts = [(rng.uniform(south, north), (west + rng.uniform(0, width) + 180) % 360 - 180) for _ in range(60)]
        lam0 = 6 * (zone - 1) - 177
        lam0 = (lam0 + 180) % 360 - 180
        # The central meridian, the corners of the area and points just beyond its sides.
        pts += [(south, lam0), (north, lam0), ((south + north) / 2, lam0), (south, west), (north, east),
                ((south + north) / 2, (west - 0.25 + 180) % 360 - 180), ((south + north) / 2, (east + 0.25 + 180) % 360 - 180)]
        pipeline = "+proj=utm +zone=%d%s +ellps=WGS84" % (zone, " +south" if band < 10 else "")
        for (lat, lon), r in zip(pts, cct(pipeline, pts)):
            if r is None:
                continue
            rows.append((text(lat), text(lon), str(zone), str(band), r[0] / A, r[1] / A))
    write("utm.csv", ["WGS 84 UTM zones, easting and northing divided by a = 6378137",
                      "cct -d 15 +proj=utm +zone=Z [+south below band M] +ellps=WGS84",
                      "latitude,longitude,zone,band,E/a,N/a"], rows)


def omerc_table(rng):
    # Centres and azimuths of the central line with |alpha| < 90 (PROJ takes alpha and 180 - alpha
    # alike); one centre on the equator.
    cases = [(45, 10, 30, 1), (-30, -60, 60, 0.9996), (10, 100, 80, 1), (60, -120, -45, 1), (0, 20, 45, 1),
             (-50, 170, 10, 0.99), (75, 0, -70, 1.0), (30, -170, 5, 1)]
    rows = []
    for latc, lonc, alpha, k0 in cases:
        pipeline = "+proj=omerc +no_rot +lat_0=%s +lonc=%s +alpha=%s +k_0=%s +a=1 +rf=%s" % (latc, lonc, alpha, k0, RF)
        uc = cct(pipeline, [(latc, lonc)])[0][0]
        pts = [(latc, lonc)]
        lat_lo, lat_hi = max(-89.5, latc - 40), min(89.5, latc + 40)
        pts += [(lat, (lonc + dlon + 180) % 360 - 180)
                for lat, dlon in random_sphere(rng, 150, (lat_lo, lat_hi), (-50, 50))]
        for (lat, lon), r in zip(pts, cct(pipeline, pts)):
            if r is None:
                continue
            rows.append((text(lat), text(lon), str(latc), str(lonc), str(alpha), str(k0), r[0], r[1], uc))
    write("omerc.csv", ["WGS 84 (a = 1) Hotine oblique Mercator, unrectified (u, v) without the centre's offset",
                        "cct -d 15 +proj=omerc +no_rot +lat_0 +lonc +alpha +k_0 +a=1 +rf=%s" % RF,
                        "latitude,longitude,latc,lonc,alpha,k0,u,v,u at the centre"], rows)


def omerc_sliver_table():
    # Points next to the meridian opposite the central line's, where the map covers a sliver twice:
    # PROJ's images there, which ours must equal. Its own generator, so the other tables keep theirs.
    rng = random.Random(20261215)
    cases = [(0, 0, 10, 1), (45, 10, 30, 1), (-50, 170, 10, 0.99), (10, 100, 80, 1)]
    rows = []
    for latc, lonc, alpha, k0 in cases:
        pipeline = "+proj=omerc +no_rot +lat_0=%s +lonc=%s +alpha=%s +k_0=%s +a=1 +rf=%s" % (latc, lonc, alpha, k0, RF)
        uc = cct(pipeline, [(latc, lonc)])[0][0]
        opposite = lonc + 180
        pts = [(-14.30321287852428, 179.99999)] if (latc, lonc, alpha) == (0, 0, 10) else []
        pts += [(rng.uniform(-60, 60), (opposite + rng.uniform(-0.7, 0.7) + 180) % 360 - 180) for _ in range(150)]
        for (lat, lon), r in zip(pts, cct(pipeline, pts)):
            if r is None:
                continue
            rows.append((text(lat), text(lon), str(latc), str(lonc), str(alpha), str(k0), r[0], r[1], uc))
    write("omerc_sliver.csv", ["WGS 84 (a = 1) Hotine oblique Mercator next to the meridian opposite the central line's,",
                               "cct -d 15 +proj=omerc +no_rot +lat_0 +lonc +alpha +k_0 +a=1 +rf=%s" % RF,
                               "latitude,longitude,latc,lonc,alpha,k0,u,v,u at the centre"], rows)


def main():
    rng = random.Random(20240611)
    pts = mercator_points(rng)
    simple_table("merc_sphere.csv", "+proj=merc +R=1 +over", pts, "unit sphere Mercator")
    simple_table("merc_wgs84.csv", "+proj=merc +a=1 +rf=%s +over" % RF, pts, "WGS 84 (a = 1) Mercator")
    web = random_sphere(rng, 800, (-85, 85)) + random_sphere(rng, 50, (-85, 85), (-400, 400))
    web += [(lat, lon) for lat in (85, -85, 84.9999, 89, -89.5, 0) for lon in (0, 180, -180, 45, 200, -370)]
    simple_table("webmerc.csv", "+proj=webmerc +datum=WGS84 +over", web, "web maps Mercator, metres divided by 6378137", A)
    utm_table(rng)
    omerc_table(rng)
    sphere = random_sphere(rng, 1200)
    sphere += [(lat, lon) for lat in (90, -90, 89.999, 60, 5, 1e-6, -1e-6, -30) for lon in (0, 45, 89.9, 90.1, 135, 180, -180, -100)]
    rows = [(text(lat), text(lon), -y, x) for (lat, lon), r in zip(sphere, cct("+proj=tmerc +R=1", sphere))
            if r is not None for x, y in [r]]
    write("tm_sphere_proj.csv", ["unit sphere transverse Mercator (PROJ's spherical form: its northing goes through an "
                                 "arc cosine and loses up to 5e-8 within a few degrees of the equator)",
                                 "cct -d 15 +proj=tmerc +R=1", "latitude,longitude,x=-N,y=E"], rows)

    omerc_sliver_table()

if __name__ == "__main__":
    main()
