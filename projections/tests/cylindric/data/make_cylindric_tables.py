#!/usr/bin/python3
# Writes the reference tables of the cylindric family's tests from independent tools:
#   eqc.csv         PROJ  +proj=eqc +R=1 +lat_ts=phi0 +over          columns: phi0, x, y
#   cea.csv         PROJ  +proj=cea +R=1 +lat_ts=phi0 +over          columns: phi0, x, y
#   cea_wgs84.csv   PROJ  +proj=cea +a=1 +rf=298.257223563 +lat_ts=phi0 +over   phi0, x, y
#   gall.csv, mill.csv, cc.csv, patterson.csv   PROJ +proj=<name> +R=1 +over     x, y
#   tcc.csv         PROJ  +proj=tcc +R=1 (the transverse central cylindric)      x, y
#   cass.csv        PROJ  +proj=cass +R=1 (exact on the sphere)                  x, y
#   cass_wgs84.csv  GeographicLib GeodesicProj -c 0 0 (exact Cassini-Soldner, WGS 84, metres)
#                   columns: easting, northing
#   meridian_wgs84.csv  GeographicLib GeodSolve -i from (0, 0) to (phi, 0): the meridian arc s12
#                   in metres (its sign is phi's), and the quarter meridian as the row at 90
# Every row starts with latitude and longitude in degrees, the very decimals given to the tool.
# Points: the poles, the equator, the meridians 0 and +-180 (and beyond, where x follows the
# unwrapped longitude), the edges of each domain, and random points uniform on the sphere.
# Run: /usr/bin/python3 make_cylindric_tables.py (needs proj-bin and geographiclib-tools).
import math
import os
import random
import subprocess

here = os.path.dirname(os.path.abspath(__file__))
RANDOM_ROWS = 300


def text(x):
    """A decimal the tools read as it is: fixed notation, never an exponent ('e' reads as east)."""
    s = repr(float(x))
    if "e" in s or "E" in s:
        s = ("%.25f" % x).rstrip("0").rstrip(".")
    return s


def run(command, lines):
    out = subprocess.run(command, input="\n".join(lines) + "\n", capture_output=True, text=True, check=True)
    rows = out.stdout.strip("\n").split("\n")
    if len(rows) != len(lines):
        raise RuntimeError("%s answered %d rows for %d" % (command, len(rows), len(lines)))
    return rows


def random_points(rng, count, lon_range=(-180.0, 180.0), lat_limit=90.0):
    points = []
    top = math.sin(math.radians(lat_limit))
    for _ in range(count):
        points.append((text(math.degrees(math.asin(rng.uniform(-top, top)))), text(rng.uniform(*lon_range))))
    return points


def hard_points(lat_limit=90.0, unwrapped=True):
    lats = [lat_limit, -lat_limit, 89.999999, -89.999999, 60, -45, 0, 1e-9, -1e-9, 30, 75.5]
    lats = [l for l in lats if abs(l) <= lat_limit]
    lons = [0, 180, -180, 179.999999, -179.999999, 90, -90, 45, -135]
    if unwrapped:
        lons += [200, -200, 270, -300, 360, 540, -721.5]
    return [(text(a), text(b)) for a in lats for b in lons]


def write(name, header, rows):
    with open(os.path.join(here, name), "w") as f:
        f.write(header)
        for r in rows:
            f.write(",".join(r) + "\n")


def proj_table(definition, points):
    """PROJ's forward of each point (longitude first in, x y out)."""
    answers = run(["proj", "-f", "%.17g"] + definition.split(), ["%s %s" % (lon, lat) for lat, lon in points])
    rows = []
    for (lat, lon), answer in zip(points, answers):
        x, y = answer.split()
        if "*" in x or "inf" in x.lower() or "inf" in y.lower():
            continue
        rows.append([lat, lon, x, y])
    return rows


def main():
    rng = random.Random(20240621)
    # eqc and cea: a few standard parallels, each over its own points.
    for name, definition in (("eqc.csv", "+proj=eqc +R=1 +over +lat_ts=%s"), ("cea.csv", "+proj=cea +R=1 +over +lat_ts=%s")):
        rows = []
        for phi0 in ("0", "30", "45", "-60", "37.5"):
            pts = hard_points() + random_points(rng, RANDOM_ROWS // 3, (-540.0, 540.0))
            rows += [[r[0], r[1], phi0, r[2], r[3]] for r in proj_table(definition % phi0, pts)]
        write(name, "# latitude, longitude (degrees), standard parallel (degrees), x, y; PROJ %s\n" % definition, rows)
    rows = []
    for phi0 in ("0", "30", "45", "-60"):
        pts = hard_points() + random_points(rng, RANDOM_ROWS // 3, (-540.0, 540.0))
        definition = "+proj=cea +a=1 +rf=298.257223563 +over +lat_ts=%s" % phi0
        rows += [[r[0], r[1], phi0, r[2], r[3]] for r in proj_table(definition, pts)]
    write("cea_wgs84.csv", "# latitude, longitude, standard parallel (degrees), x, y; PROJ cea +a=1 +rf=298.257223563\n", rows)

    central_edge = 90 - math.degrees(0.1)
    for name, definition, limit in (("gall.csv", "+proj=gall +R=1 +over", 90.0), ("mill.csv", "+proj=mill +R=1 +over", 90.0),
                                    ("cc.csv", "+proj=cc +R=1 +over", central_edge),
                                    ("patterson.csv", "+proj=patterson +R=1 +over", 90.0)):
        pts = hard_points(limit) + random_points(rng, RANDOM_ROWS, (-540.0, 540.0), limit)
        if limit != 90.0:
            pts += [(text(limit), "10"), (text(-limit), "-10")]
        write(name, "# latitude, longitude (degrees), x, y; PROJ %s\n" % definition, proj_table(definition, pts))

    # The transverse central cylindric, away from its infinite lines.
    pts = [p for p in hard_points(90.0, False) + random_points(rng, RANDOM_ROWS)
           if abs(math.cos(math.radians(float(p[0]))) * math.sin(math.radians(float(p[1])))) < 0.99]
    write("tcc.csv", "# latitude, longitude (degrees), x, y; PROJ +proj=tcc +R=1\n", proj_table("+proj=tcc +R=1", pts))

    # Cassini on the sphere: the whole sphere, the far side included.
    pts = hard_points(90.0, False) + random_points(rng, RANDOM_ROWS)
    write("cass.csv", "# latitude, longitude (degrees), x, y; PROJ +proj=cass +R=1\n", proj_table("+proj=cass +R=1", pts))

    # Cassini on WGS 84, exact. Next to the equator beyond (1 - f) 90 degrees the tool takes the
    # other perpendicular geodesic: left out.
    f = 1 / 298.257223563
    branch = (1 - f) * 90
    pts = hard_points(90.0, False) + random_points(rng, 2 * RANDOM_ROWS)
    pts += [(text(lat), text(lon)) for lat in (0.5, -0.5, 0.001, -0.001, 0.00001) for lon in (30, 89, 89.6, 91, 120, -150)]
    # Next to the equator up to the branch longitude, where x changes fastest with the latitude;
    # and next to the central meridian and its far side.
    pts += [(text(lat), text(lon)) for lat in (1e-6, -1e-8, 1e-10, 1e-12) for lon in (60, 89, 89.5, 89.69, 89.698, -89.6982)]
    pts += [(text(lat), text(lon)) for lat in (45, -70, 89.9, 1) for lon in (1e-9, -1e-6, 0.001, 0.0572, 0.0574, 179.9999, -179.99)]
    pts = [p for p in pts if not (abs(float(p[0])) <= 1e-6 and abs(float(p[1])) > branch)]
    answers = run(["GeodesicProj", "-c", "0", "0", "-p", "10"], ["%s %s" % p for p in pts])
    rows = [[lat, lon] + a.split()[:2] for (lat, lon), a in zip(pts, answers)]
    write("cass_wgs84.csv", "# latitude, longitude (degrees), easting, northing (metres); GeodesicProj -c 0 0 (WGS 84)\n", rows)

    # Meridian arcs on WGS 84.
    lats = ["90", "-90", "0", "1e-9", "45", "-30", "89.999999", "10", "60", "75"]
    lats = [text(float(l)) for l in lats] + [text(math.degrees(math.asin(rng.uniform(-1, 1)))) for _ in range(RANDOM_ROWS)]
    answers = run(["GeodSolve", "-i", "-p", "10"], ["0 0 %s 0" % l for l in lats])
    rows = [[l, "0", text(math.copysign(float(a.split()[2]), float(l)))] for l, a in zip(lats, answers)]
    write("meridian_wgs84.csv", "# latitude, longitude 0 (degrees), meridian arc from the equator (metres, signed); GeodSolve -i (WGS 84)\n", rows)


if __name__ == "__main__":
    main()
